/*
 * Takes the player from the mode choice to a session request. The mode is saved to preferences
 * first, because the room name and the player limit are later derived from it; the room panel then
 * asks NetworkRunnerController to host, join or match. LobbyController listens to that
 * controller's events and hides the lobby once a start is under way or a player has joined.
 */
#include "multiplayer/LobbyPanels.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UIInputField.h"
#include "game/Modes.h"
#include "game/ObjectTests.h"
#include "menu/MainMenuScript.h"
#include "multiplayer/NetworkRunnerController.h"
#include "names/SavedKeys.h"

namespace quorzy {

namespace {
constexpr std::size_t kShortestRoomName = 2;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, two bytes, and
// counts as 1, so a byte length of 2 is not enough for a room name.
std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}
} // namespace

void LobbyController::onEnable() {
    setShown(panels[0], true);
    setShown(panels[1], false);
}

void LobbyController::onFirstActive() {
    NetworkRunnerController_ = NetworkController;
    if (!NetworkRunnerController_) {
        engine().log().line("LobbyController " + object().name + " has no NetworkController");
        return;
    }
    startedHandler_ = NetworkRunnerController_->OnStartedRunnerConnection.subscribe([this] {
        hideLobby();
        if (MainMenuScript::Instance) MainMenuScript::Instance->setPanel(MenuPanelId::loadingPanel, true);
    });
    joinedHandler_ = NetworkRunnerController_->OnPlayerJoinedSuccessfully.subscribe([this] { hideLobby(); });
}

void LobbyController::onDestroy() {
    // The controller outlives this menu; it may already be gone when the whole engine shuts down.
    if (!NetworkRunnerController_ || NetworkRunnerController::instance != NetworkRunnerController_) return;
    // The handlers capture this component, so they must be removed before it goes.
    NetworkRunnerController_->OnStartedRunnerConnection.unsubscribe(startedHandler_);
    NetworkRunnerController_->OnPlayerJoinedSuccessfully.unsubscribe(joinedHandler_);
}

void LobbyController::hideLobby() {
    if (MainMenuScript::Instance)
        MainMenuScript::Instance->setPanel(MenuPanelId::lobbyPanel, false);
    else
        object().setActive(false);
}

void CreateNickNamePanel::ChallengeBtn() {
    engine().prefs().setString(keys::kMode, std::string(modes::kChallenge));
    MiddlePanel();
}

void CreateNickNamePanel::CompanionBtn() {
    engine().prefs().setString(keys::kMode, std::string(modes::kCompanion));
    MiddlePanel();
}

void CreateNickNamePanel::MiddlePanel() {
    if (NetworkRunnerController::instance)
        NetworkRunnerController::instance->SetPlayerCharacter(engine().prefs().getInt(keys::kCharacter));
    object().setActive(false);
    setShown(middleSectionPanel, true);
}

void MiddleSectionPanel::OnClick_CreateRoom() {
    CreateRoom(net::GameMode::Host, CreateRoomInputField ? CreateRoomInputField->text() : "");
}

void MiddleSectionPanel::OnClick_JoinRoom() {
    CreateRoom(net::GameMode::Client, joinRoomInputField ? joinRoomInputField->text() : "");
}

void MiddleSectionPanel::CreateRoom(net::GameMode mode, const std::string& field) {
    // A shorter name is ignored and the panel stays open for another try.
    if (characterCount(field) < kShortestRoomName) return;
    engine().log().line(std::string("-----") + net::toString(mode) + "----");
    // The saved mode is appended to the name, so the same name typed under Companion and Challenge
    // asks for two different sessions, and friends must pick the same mode to meet.
    if (NetworkRunnerController::instance)
        NetworkRunnerController::instance->GameStart(mode, field + engine().prefs().getString(keys::kMode));
    object().setActive(false);
}

void MiddleSectionPanel::JoinRandomRoom() {
    engine().log().line("-----JoinRandomRoom----");
    // No mode suffix goes along here; the mode still sets the player limit in startSession.
    if (NetworkRunnerController::instance)
        NetworkRunnerController::instance->GameStart(net::GameMode::AutoHostOrClient, "");
}

} // namespace quorzy
