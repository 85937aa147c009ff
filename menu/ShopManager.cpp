/*
 * Refreshes the balance text on each enable, passes the two policy links to the application to
 * open, and keeps a shared instance pointer that a later component neither replaces nor clears.
 */
#include "menu/ShopManager.h"

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UI.h"
#include "menu/PeanutsLine.h"
#include "names/SavedKeys.h"

namespace quorzy {

void ShopManager::onCreate() {
    if (!instance) instance = this;
}

void ShopManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void ShopManager::onEnable() {
    if (peanuts) peanuts->text = peanutsLine(engine().prefs().getInt(keys::kTotalPeanuts));
}

void ShopManager::PrivacyPolicy() { engine().app().openLink(privacyPolicyLink); }

void ShopManager::TermsAndCondition() { engine().app().openLink(termsAndConditionLink); }

} // namespace quorzy
