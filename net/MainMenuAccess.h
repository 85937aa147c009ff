#pragma once
// The few things the API client changes in the main menu. The menu implements this and sets `instance`
// while it exists (clearing it when it goes); until then those steps of the handlers do nothing.
#include "engine/sequence/Sequence.h"

#include <string>

namespace quorzy {

class MainMenuAccess {
public:
    static inline MainMenuAccess* instance = nullptr;

    enum class Panel { RegisterationPanel, TryAgainPanel, alreadyActiveSessionPanel };

    virtual ~MainMenuAccess() = default;
    virtual void setPanelActive(Panel panel, bool active) = 0;
    virtual void setLoginFailedText(const std::string& text) = 0;
    virtual void setForgotPassText(const std::string& text) = 0;
    virtual void setFoundNFT(const std::string& text) = 0;
    // The menu's log-out sequence. The API client runs it on its own long-lived component, so the
    // sequence must not rely on the menu outliving it.
    virtual engine::Sequence OnLogOut() = 0;
};

} // namespace quorzy
