/*
 * Owns the network session and carries it from the lobby to the game and back. GameStart runs
 * startSession as a sequence: it makes the runner, asks for the session, waits for the answer and
 * moves to the waiting scene. The session's events come back through the callbacks; OnShutdown
 * drops the runner and loads the main menu. Game code reaches this class through the links in
 * multiplayer::, which are withdrawn with the instance. gameStart marks a running game, and update
 * uses it to end the session once the menu is back.
 */
#include "multiplayer/NetworkRunnerController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/net/NetworkObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"
#include "game/Modes.h"
#include "game/MultiplayerLink.h"
#include "menu/MainMenuScript.h"
#include "multiplayer/NetworkCharacter.h"
#include "multiplayer/SessionServer.h"
#include "names/SavedKeys.h"
#include "names/Scenes.h"
#include "names/Tags.h"

namespace quorzy {

namespace {
constexpr int kChallengePlayers = 5;
constexpr int kCompanionPlayers = 2;

void showLoadingPanel(bool shown) {
    if (MainMenuScript::Instance) MainMenuScript::Instance->setPanel(MenuPanelId::loadingPanel, shown);
}

} // namespace

void NetworkRunnerController::onCreate() {
    // A duplicate stops here, since installing its links would replace those of the kept instance.
    if (!engine::keepOneInstance(instance, *this)) return;
    installLinks();
}

void NetworkRunnerController::onDestroy() {
    if (instance != this) return;
    // Links that capture this instance must be cleared before it goes.
    multiplayer::gameStartSource = nullptr;
    multiplayer::localPlayerSource = nullptr;
    multiplayer::deathSink = nullptr;
    engine::releaseInstance(instance, *this);
}

void NetworkRunnerController::installLinks() {
    multiplayer::gameStartSource = [this] { return gameStart; };
    multiplayer::localPlayerSource = [this]() -> engine::Object* {
        // Other players' objects can carry the tag too, so input authority picks out the local
        // one. The world is searched on each call, and the result is null until the object exists.
        for (net::NetworkObject* o : object().world().findComponents<net::NetworkObject>())
            if (o->object().tag == tags::kNetwork && o->hasInputAuthority()) return &o->object();
        return nullptr;
    };
    // One death becomes two RPCs: the state first, then the score with the name for the results.
    multiplayer::deathSink = [](engine::Object& player, bool dead, int score, const std::string& name) {
        NetworkCharacter* character = player.getComponent<NetworkCharacter>();
        if (!character) return;
        character->OnPlayerDeath(dead);
        character->GetScore(score, name);
    };
}

void NetworkRunnerController::update(float) {
    // A game that has come back to the menu (its Home or back button, or the end of the session) ends here.
    if (gameStart && engine().scenes().activeIndex() == scenes::kMainMenu.buildIndex &&
        !engine().scenes().loadPending()) {
        // Reached only with no load pending: while the menu is still active but another scene is
        // on its way, the session must stay up.
        ShutDownRunner();
        multiplayer = false;
        gameStart = false;
    }
}

void NetworkRunnerController::log(const std::string& line) { engine().log().line(line); }

void NetworkRunnerController::GameStart(net::GameMode mode, const std::string& roomName) {
    startSequence(startSession(mode, roomName));
}

// Reuses the live runner if there is one. The template must be set, which startSession checks
// before calling.
net::NetworkRunner& NetworkRunnerController::runner() {
    if (!networkRunnerInstance) {
        engine::Object& made = engine().world().instantiate(networkRunnerTemplate, {});
        networkRunnerInstance = made.getComponentInChildren<net::NetworkRunner>();
    }
    return *networkRunnerInstance;
}

// roomName is taken by value because the coroutine can outlive the caller's string across the
// wait.
engine::Sequence NetworkRunnerController::startSession(net::GameMode mode, std::string roomName) {
    OnStartedRunnerConnection.raise();
    showLoadingPanel(true);
    if (!networkRunnerTemplate) {
        log("NetworkRunnerController has no networkRunnerTemplate; no session can start");
        showLoadingPanel(false);
        co_return;
    }
    net::NetworkRunner& session = runner();
    session.server = multiplayer::sessionServer;
    session.addCallbacks(*this);
    session.provideInput = true;
    // Any mode other than Challenge gets 2 places. The 5 and 2 match OnPlayButtonClicked, which
    // wants more than 4 or more than 1 players.
    players = engine().prefs().getString(keys::kMode) == modes::kChallenge ? kChallengePlayers : kCompanionPlayers;
    const net::StartGameArgs args{.gameMode = mode,
                                  .sessionName = roomName,
                                  .playerCount = players,
                                  .sceneManager = session.object().getComponent<net::NetworkSceneManager>()};
    log(std::to_string(players) + " players can join this session ");
    const auto task = session.startGame(args);
    // The predicate holds a plain pointer (`task` keeps the task alive): GCC 12 destroys the temporaries of
    // a co_await expression twice, and a copied shared_ptr in them is released once too often.
    const net::StartGameTask* pending = task.get();
    co_await engine::until([pending] { return pending->done; });
    if (task->result.ok) {
        // On success the loading panel is left up while the session moves to the waiting scene.
        session.setActiveScene(scenes::kMultiplayerWaiting.buildIndex);
        co_return;
    }
    log(std::string("Failed to start: ") + net::toString(task->result.reason));
    // The member is tested again, not the reference from above: OnShutdown may have cleared it
    // during the wait.
    if (networkRunnerInstance) networkRunnerInstance->shutdown(net::ShutdownReason::Ok, true);
    showLoadingPanel(false);
}

void NetworkRunnerController::ShutDownRunner() {
    // Cleared first, so update does not end the same game again.
    gameStart = false;
    if (networkRunnerInstance) networkRunnerInstance->shutdown(net::ShutdownReason::Ok, true);
}

void NetworkRunnerController::OnConnectedToServer(net::NetworkRunner&) { log("OnConnectedToServer"); }
void NetworkRunnerController::OnConnectFailed(net::NetworkRunner&, net::ShutdownReason) { log("OnConnectFailed"); }
void NetworkRunnerController::OnConnectRequest(net::NetworkRunner&, net::PlayerRef) { log("OnConnectRequest"); }
void NetworkRunnerController::OnCustomAuthenticationResponse(net::NetworkRunner&) {
    log("OnCustomAuthenticationResponse");
}
void NetworkRunnerController::OnDisconnectedFromServer(net::NetworkRunner&) { log("OnDisconnectedFromServer"); }
void NetworkRunnerController::OnHostMigration(net::NetworkRunner&) { log("OnHostMigration"); }
// Raised every frame while the runner provides input: not logged, or the log would hold little else.
void NetworkRunnerController::OnInput(net::NetworkRunner&) {}
void NetworkRunnerController::OnInputMissing(net::NetworkRunner&, net::PlayerRef) { log("OnInputMissing"); }
void NetworkRunnerController::OnPlayerJoined(net::NetworkRunner&, net::PlayerRef) {
    log("OnPlayerJoined");
    // Raised for each join reported, not just the local player's; the lobby uses it to hide
    // itself.
    OnPlayerJoinedSuccessfully.raise();
}
void NetworkRunnerController::OnPlayerLeft(net::NetworkRunner&, net::PlayerRef) { log("OnPlayerLeft"); }
void NetworkRunnerController::OnReliableDataReceived(net::NetworkRunner&, net::PlayerRef, const net::wire::Bytes&) {
    log("OnReliableDataReceived");
}
void NetworkRunnerController::OnSceneLoadStart(net::NetworkRunner&) { log("OnSceneLoadStart"); }
void NetworkRunnerController::OnSessionListUpdated(net::NetworkRunner&) { log("OnSessionListUpdated"); }
void NetworkRunnerController::OnUserSimulationMessage(net::NetworkRunner&) { log("OnUserSimulationMessage"); }

// Only the current runner is forgotten, so the late end of an older one leaves its successor in
// place.
void NetworkRunnerController::OnShutdown(net::NetworkRunner& ended, net::ShutdownReason) {
    log("OnShutdown");
    // The runner destroys its own object; a later start makes a fresh one from the template.
    if (networkRunnerInstance == &ended) networkRunnerInstance = nullptr;
    GameStateManager::GameState = GameState::Intro;
    engine().scenes().load(scenes::kMainMenu.buildIndex);
}

} // namespace quorzy
