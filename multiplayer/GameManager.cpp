/*
 * Starts a multiplayer game from the host's click and leaves the waiting scene on request. The
 * click checks the number of active players, announces the start to the peers by RPC, then changes
 * the session's scene. The RPC handler sets gameStart on NetworkRunnerController, the flag that
 * other multiplayer code waits for.
 */
#include "multiplayer/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/net/NetworkRunner.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/Modes.h"
#include "multiplayer/NetworkRunnerController.h"
#include "names/SavedKeys.h"
#include "names/Scenes.h"

namespace quorzy {

namespace {
constexpr int kCompanionOthers = 1;
constexpr int kChallengeOthers = 4;

void setGameStart() {
    if (NetworkRunnerController::instance) NetworkRunnerController::instance->gameStart = true;
}
} // namespace

GameManager::GameManager() : NetworkBehaviour(net::wire::kGameManagerComponent) {
    handleRpc(net::wire::rpcs::SetAllPlayersToFreeMode,
              [this](const net::wire::NoPayload&, net::RpcInfo) { setAllPlayersToFreeMode(); });
}

void GameManager::onCreate() {
    if (!instance) instance = this;
}

void GameManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Writes the mode back as read, so the store holds it whatever this peer chose in the lobby.
void GameManager::setAllPlayersToFreeMode() {
    engine::Preferences& prefs = engine().prefs();
    prefs.setString(keys::kMode, prefs.getString(keys::kMode));
    setGameStart();
}

void GameManager::RpcSetAllPlayersToFreeMode() { sendRpc(net::wire::rpcs::SetAllPlayersToFreeMode, {}); }

void GameManager::OnPlayButtonClicked() {
    net::NetworkRunner* session = runner();
    if (!session || !session->isHost()) return;
    engine::Preferences& prefs = engine().prefs();
    const std::string mode = prefs.getString(keys::kMode);
    prefs.setString(keys::kMode, mode);
    playerCount = mode == modes::kCompanion ? kCompanionOthers : kChallengeOthers;
    // The count must exceed the limit, host included: Companion needs 2 players (more than 1), any
    // other mode 5 (more than 4).
    if (static_cast<int>(session->activePlayers().size()) <= playerCount) return;
    RpcSetAllPlayersToFreeMode();
    session->setActiveScene(scenes::kMultiplayerLevel.buildIndex);
    setGameStart();
}

void GameManager::BackBtn() {
    engine().scenes().load(scenes::kMainMenu.buildIndex);
    // Set although no game began: NetworkRunnerController::update shuts the session down only when
    // this flag is up and the main menu is active.
    setGameStart();
}

} // namespace quorzy
