#pragma once
// The policy panel: the peanut balance and the links to the privacy policy and the terms of service.
// Lives on the panel's root. `instance` is the first one created, as long as it lives.
#include "engine/core/Component.h"
#include "engine/core/RequiredReferences.h"

#include <string>
#include <string_view>

namespace engine {
class UIText;
}

namespace quorzy {

class ShopManager : public engine::Component {
public:
    static inline ShopManager* instance = nullptr;

    // Preferences that replace the links' defaults; the link opener takes only http and https links.
    static constexpr std::string_view kPrivacyPolicyLinkKey = "privacyPolicyLink";
    static constexpr std::string_view kTermsAndConditionLinkKey = "termsAndConditionLink";

    // Scene values.
    engine::UIText* peanuts = nullptr;
    std::string privacyPolicyLink, termsAndConditionLink;

    void requireReferences(engine::RequiredReferences& need) const override { need("peanuts", peanuts); }
    void onCreate() override;
    void onDestroy() override;
    // Each opening shows the balance as it is now.
    void onEnable() override;

    void PrivacyPolicy();
    void TermsAndCondition();
};

} // namespace quorzy
