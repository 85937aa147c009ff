/*
 * Runs the main menu's life cycle, panels, mode and world buttons, and version check. On first
 * activation it resumes a saved login, asks the backend for the latest version and starts the
 * timer that removes the loading panel. Buttons mostly switch panels through setPanel, save values
 * for the next run in the preferences, or load a scene. Replies from the network may arrive after
 * the menu is destroyed, so callbacks are tied to the shared alive_ flag that onDestroy clears.
 */
#include "menu/MainMenuScript.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Application.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIInputField.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "menu/VersionCompare.h"
#include "names/Credentials.h"
#include "names/SavedKeys.h"
#include "names/Scenes.h"
#include "net/NetworkAPImanager.h"
#include "net/ReplyValue.h"

namespace quorzy {

namespace {
// How long LoadingCheck waits before it decides whether the loading panel stays.
constexpr double kLoadingCheckSeconds = 2;
} // namespace

// Publishes the menu through both static pointers. A panel missing from the scene is logged rather
// than fatal, since setPanel and panelShown accept an empty slot.
void MainMenuScript::onCreate() {
    Instance = this;
    MainMenuAccess::instance = this;
    // The index is cast to a panel id, so the slots must keep the order of the MenuPanelId values.
    for (std::size_t i = 0; i < panels.objects.size(); ++i)
        if (!panels.objects[i])
            say(std::string("MainMenuScript: panel ") + panelName(static_cast<MenuPanelId>(i)) + " is not set");
}

// Clearing the flag turns callbacks still held by others into no-ops. The static pointers are
// reset only if they still point here, so a newer menu that has already registered keeps its
// place.
void MainMenuScript::onDestroy() {
    *alive_ = false;
    if (Instance == this) Instance = nullptr;
    if (MainMenuAccess::instance == this) MainMenuAccess::instance = nullptr;
}

void MainMenuScript::say(const std::string& line) { engine().log().line(line); }

// Wraps a callback that uses this menu so that it does nothing once the menu is destroyed. The
// weak pointer doesn't prolong the flag's life, and the flag's value is tested as well because
// another owner could still be holding it.
std::function<void()> MainMenuScript::whileAlive(std::function<void()> call) {
    return [alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (auto flag = alive.lock(); flag && *flag) call();
    };
}

void MainMenuScript::click() {
    if (audioClip && !Click.empty()) audioClip->playOneShot(engine::AudioClip{Click});
}

void MainMenuScript::setPanel(MenuPanelId panel, bool shown) {
    if (engine::Object* o = panels[panel]) o->setActive(shown);
}

// A panel that isn't set counts as hidden.
bool MainMenuScript::panelShown(MenuPanelId panel) const {
    const engine::Object* o = panels[panel];
    return o && o->activeSelf();
}

void MainMenuScript::setInteractable(engine::UIButton* button, bool interactable) {
    if (button) button->interactable = interactable;
}

void MainMenuScript::onFirstActive() {
    if (exitButton) exitButton->object().setActive(true);
    if (logInButton) logInButton->object().setActive(true);
    if (versionText) versionText->text = "v" + engine().app().version();
    if (engine().prefs().getString(keys::kLoggedIn) == keys::kYes) {
        setPanel(MenuPanelId::loadingPanel, true);
        // The fields must be filled before LoginNow starts, because it writes their text back to
        // storage; blank fields would overwrite the saved email and password.
        if (emailInput) emailInput->setText(engine().prefs().getString(keys::kEmail));
        if (passwordInput) passwordInput->setText(engine().credentials().get(credentials::kPassword));
        startSequence(LoginNow());
    }
    // The version check and the loading timer run with or without a saved login.
    CheckVersion();
    startSequence(LoadingCheck());
}

void MainMenuScript::update(float) {
    // A fixed step per frame, taken only while the loading panel is up.
    if (panelShown(MenuPanelId::loadingPanel) && loadingImage) loadingImage->localRotation -= 1;
    engine::Preferences& prefs = engine().prefs();
    if (engine().scenes().activeIndex() == scenes::kMainMenu.buildIndex) {
        const std::pair<engine::Object*, std::string_view> toggles[] = {{music, keys::kMusicToggle},
                                                                        {sound, keys::kSoundToggle},
                                                                        {bloom, keys::kBloomToggle},
                                                                        {motion, keys::kMotionToggle}};
        // An indicator is shown while its saved value is 0 and hidden for any other value. Reading
        // the values each frame means that the code changing a setting needn't notify the menu.
        for (auto [indicator, key] : toggles)
            if (indicator) indicator->setActive(prefs.getInt(key) == 0);
    }
    if (peanutText) peanutText->text = "Total Peanuts: " + std::to_string(prefs.getInt(keys::kTotalPeanuts));
}

// Version check.

void MainMenuScript::CheckVersion() {
    if (!NetworkAPImanager::instance) return;
    // Written out instead of using whileAlive, which wraps only calls without arguments, while
    // this callback receives the reply text.
    NetworkAPImanager::instance->GetVersionAPI(
        [alive = std::weak_ptr<bool>(alive_), this](const std::string& reply) {
            if (auto flag = alive.lock(); flag && *flag) onVersionReply(reply);
        },
        {});
}

void MainMenuScript::onVersionReply(const std::string& reply) {
    say(reply);
    const ReplyValue version = ReplyValue::read(reply)["version"];
    // A reply without a readable version leaves this text empty instead of keeping an earlier one.
    latestBuildNumber = version.failed() ? "" : version.text();
    say(" version is " + latestBuildNumber);
    CheckUpdateRequired();
}

void MainMenuScript::CheckUpdateRequired() {
    // No order means that the versions couldn't be compared: no panel is shown and isNewBuild
    // keeps its value. A negative order means that the running version is behind the latest, while
    // an equal or newer one counts as current.
    const std::optional<int> order = CompareVersions(engine().app().version(), latestBuildNumber);
    if (!order || !NetworkAPImanager::instance) return;
    if (*order < 0) {
        say("Update required!");
        NetworkAPImanager::instance->isNewBuild = false;
        setPanel(MenuPanelId::updateRequiredPanel, true);
    } else {
        NetworkAPImanager::instance->isNewBuild = true;
    }
}

engine::Sequence MainMenuScript::LoadingCheck() {
    co_await engine::wait(kLoadingCheckSeconds);
    // After the delay the loading panel follows the update panel: it stays up behind a required
    // update and is hidden otherwise. A version reply that comes later doesn't bring it back.
    setPanel(MenuPanelId::loadingPanel, panelShown(MenuPanelId::updateRequiredPanel));
}

// Modes, worlds and runs.

void MainMenuScript::SetMode(const std::string& freeMode) {
    click();
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kMyScore, 0);
    prefs.setString(keys::kContinueOption, keys::kYes);
    prefs.setInt(keys::kMegaCount, 0);
    prefs.setString(keys::kMode, freeMode);
    const std::string mode = prefs.getString(keys::kMode);
    const std::string loggedIn = prefs.getString(keys::kLoggedIn);
    say(loggedIn + " log success " + mode);
    if (mode == modes::kPlayAndEarn && loggedIn != keys::kYes) {
        setPanel(MenuPanelId::loginPanel, true);
        return;
    }
    if (mode == modes::kMega) {
        say("megamode logged in ");
        loadLevel();
    } else if (mode == modes::kPlayAndEarn) {
        say("play&earn logged in ");
        prefs.setInt(keys::kMegaCount, 0);
        loadLevel();
    }
}

void MainMenuScript::loadLevel() { engine().scenes().load(scenes::kLevel.buildIndex); }

void MainMenuScript::loadWorld(std::string_view scene) {
    // The state is static and outlives the menu scene, so it is set to Intro for the world about
    // to load.
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(scene);
}

void MainMenuScript::OnClick_SpaceBtn() { loadWorld(scenes::kSpaceLevel.name); }
void MainMenuScript::OnBeach_BBtn() { loadWorld(scenes::kBeachLevel.name); }
void MainMenuScript::OnClick_HellBtn() { loadWorld(scenes::kHellLevel.name); }
void MainMenuScript::OnClick_BoneyardBtn() { loadWorld(scenes::kGraveyardLevel.name); }

void MainMenuScript::On_Tap_Btn() { GameStateManager::GameState = GameState::Intro; }

void MainMenuScript::On_ClickReStartBtn() {
    GameStateManager::GameState = GameState::Intro;
    // Reloads whichever scene is active, so the same handler serves each world. The score, mega
    // count and continue option get the same starting values as in SetMode.
    engine().scenes().load(engine().scenes().activeName());
    engine::Preferences& prefs = engine().prefs();
    prefs.setInt(keys::kMyScore, 0);
    prefs.setInt(keys::kMegaCount, 0);
    prefs.setString(keys::kContinueOption, keys::kYes);
}

void MainMenuScript::On_ClickHomeBtn() {
    // The time scale belongs to the engine, not the scene; without this a level left paused or
    // slowed would pass its scale on to the menu.
    engine().time().timeScale = 1;
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(scenes::kMainMenu.buildIndex);
}

// Panel buttons.

void MainMenuScript::OnClick_SettingBtn() {
    click();
    setPanel(MenuPanelId::settingPanel, true);
}
void MainMenuScript::OnClick_CloseSettingBtn() {
    click();
    setPanel(MenuPanelId::settingPanel, false);
}
void MainMenuScript::OnClick_DashboardBtn() {
    click();
    setPanel(MenuPanelId::DashboardPanel, true);
}
void MainMenuScript::OnClick_CloseDashboardBtn() {
    click();
    setPanel(MenuPanelId::DashboardPanel, false);
}
void MainMenuScript::OnClick_CharacterButton() {
    setPanel(MenuPanelId::charactersPanel, true);
    click();
}
void MainMenuScript::OnClick_CharacterCloseButton() {
    setPanel(MenuPanelId::charactersPanel, false);
    click();
}
void MainMenuScript::OnClick_CloseLeaderBoard() {
    click();
    setPanel(MenuPanelId::leaderBoardPanel, false);
}
void MainMenuScript::CloseLobbyPanel() {
    click();
    setPanel(MenuPanelId::lobbyPanel, false);
}

void MainMenuScript::OnClick_CollabBtn() {
    // The lobby needs a login; other players get the login panel instead.
    if (engine().prefs().getString(keys::kLoggedIn) != keys::kYes) {
        setPanel(MenuPanelId::loginPanel, true);
        return;
    }
    click();
    setPanel(MenuPanelId::lobbyPanel, true);
}

void MainMenuScript::openLink(const std::string& link) { engine().app().openLink(link); }

void MainMenuScript::UpdateGame() { openLink(storePageLink); }

void MainMenuScript::OnClickExit() { engine().app().quit(); }

// What the API client changes.

void MainMenuScript::setPanelActive(Panel panel, bool active) {
    switch (panel) {
    // Switching this panel or the try-again panel, on or off, marks the end of a registration
    // attempt, so Register accepts presses again. The active-session panel leaves the flag alone.
    case Panel::RegisterationPanel: registerBusy_ = false; return setPanel(MenuPanelId::RegisterationPanel, active);
    case Panel::TryAgainPanel: registerBusy_ = false; return setPanel(MenuPanelId::TryAgainPanel, active);
    case Panel::alreadyActiveSessionPanel: return setPanel(MenuPanelId::alreadyActiveSessionPanel, active);
    }
}

void MainMenuScript::setLoginFailedText(const std::string& text) {
    if (loginFailedText) loginFailedText->text = text;
}

void MainMenuScript::setForgotPassText(const std::string& text) {
    // A new text counts as the answer to the pending request, so the next press is accepted.
    // ForgotPass therefore sets the flag after writing its own progress text.
    forgotBusy_ = false;
    if (forgotPassText) forgotPassText->text = text;
}

} // namespace quorzy
