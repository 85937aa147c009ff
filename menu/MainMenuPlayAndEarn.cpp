// The NFT ownership check after a login, and the Play & Earn button, which asks again and starts the level
// for an account that owns an NFT.
#include "menu/MainMenuScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "game/Modes.h"
#include "names/SavedKeys.h"
#include "net/ConnectivityGate.h"
#include "net/NetworkAPImanager.h"

namespace quorzy {

namespace {
// Compared with FoundNFT as exact text, so another spelling such as "true" matches neither
// constant.
constexpr const char* kOwnsNFT = "True";
constexpr const char* kNoNFT = "False";
} // namespace

void MainMenuScript::CheckNFT() { startSequence(CheckNFTNow()); }

engine::Sequence MainMenuScript::CheckNFTNow() {
    co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
    hideInternetLoadingPanel();
    // The callbacks carry no result; onNFTChecked reads the answer from FoundNFT.
    if (Internet && NetworkAPImanager::instance)
        NetworkAPImanager::instance->GetNFT(whileAlive([this] { onNFTChecked(); }),
                                            whileAlive([this] { say("NFT ERROR"); }));
    else
        setPanel(MenuPanelId::ErrorPanel, true);
}

// Both known answers enable the button, because ownership is tested again when it is pressed. Any
// other text leaves the button as it was.
void MainMenuScript::onNFTChecked() {
    if (FoundNFT == kOwnsNFT) {
        setInteractable(playEarnButton, true);
    } else if (FoundNFT == kNoNFT) {
        say("NFT NOT FOUND");
        setInteractable(playEarnButton, true);
    }
}

void MainMenuScript::PlayAndEarn() { startSequence(PlayAndEarnNow()); }

engine::Sequence MainMenuScript::PlayAndEarnNow() {
    engine::Preferences& prefs = engine().prefs();
    // Saved before the login test, so the chosen mode is kept even when the press ends at the
    // login panel.
    prefs.setString(keys::kMode, modes::kPlayAndEarn);
    const std::string loggedIn = prefs.getString(keys::kLoggedIn);
    click();
    say(loggedIn + "value");
    // Off while the check and the request run, so a second press can't start another. Each path
    // that stays on the menu has to switch it back on.
    setInteractable(playEarnButton, false);
    if (loggedIn != keys::kYes) {
        setInteractable(playEarnButton, true);
        setPanel(MenuPanelId::webLoginPanel, true);
        co_return;
    }
    co_await startConnectivityCheck(*this, [this](bool c) { CheckInternet(c); });
    hideInternetLoadingPanel();
    if (Internet && NetworkAPImanager::instance) {
        NetworkAPImanager::instance->GetNFT(whileAlive([this] { onPlayAndEarnReply(); }),
                                            whileAlive([this] { onPlayAndEarnError(); }));
    } else {
        // Left off, the button could not be pressed again once the connection is back.
        setInteractable(playEarnButton, true);
        setPanel(MenuPanelId::ErrorPanel, true);
    }
}

// Only the exact "True" starts the level; "False" and unexpected text both lead to the no-NFT
// panel. The mega count is set to 0 before the level loads.
void MainMenuScript::onPlayAndEarnReply() {
    if (FoundNFT == kOwnsNFT) {
        engine().prefs().setInt(keys::kMegaCount, 0);
        loadLevel();
    } else {
        setPanel(MenuPanelId::noNFTPanel, true);
        setInteractable(playEarnButton, true);
    }
    say(FoundNFT + " NFT ");
}

// A failed request says nothing about ownership, so the player is sent to the web login panel
// rather than the no-NFT one, and may try again.
void MainMenuScript::onPlayAndEarnError() {
    say(FoundNFT + " NFT API not working properly ");
    setPanel(MenuPanelId::webLoginPanel, true);
    setInteractable(playEarnButton, true);
    say("NFT ERROR");
}

void MainMenuScript::OnClickNFTsLink() { openLink(webSiteLink); }

} // namespace quorzy
