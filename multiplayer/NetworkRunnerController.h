#pragma once
// Owns the session runner for the whole process: starts a session as host, client or either, named after
// the room and the mode, moves it to the waiting scene, logs every session event, and returns to the main
// menu whenever the session ends. `gameStart` tells the rest of the game that a multiplayer game runs.
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkSceneManager.h"
#include "engine/net/RunnerCallbacks.h"
#include "engine/sequence/Sequence.h"
#include "multiplayer/Event.h"

#include <string>

namespace quorzy {

class NetworkRunnerController : public engine::Component, public net::INetworkRunnerCallbacks {
public:
    static inline NetworkRunnerController* instance = nullptr;

    // Raised when a session start begins, and whenever the session reports a player joining.
    Event OnStartedRunnerConnection;
    Event OnPlayerJoinedSuccessfully;

    int LocalPlayerCharacter() const { return localPlayerCharacter_; }
    void SetPlayerCharacter(int ID) { localPlayerCharacter_ = ID; }

    // Scene value: builds the runner's object (a NetworkRunner and its NetworkSceneManager).
    engine::Template networkRunnerTemplate;
    net::NetworkRunner* networkRunnerInstance = nullptr;
    bool multiplayer = false;
    bool gameStart = false;
    int players = 2;

    void onCreate() override;
    void update(float dt) override;
    void onDestroy() override;

    // Starts a session; the outcome arrives in a later frame.
    void GameStart(net::GameMode mode, const std::string& roomName);
    void ShutDownRunner();
    void RPC_GameEnd(bool end) { gameStart = end; }

    // Session callbacks.
    void OnConnectedToServer(net::NetworkRunner&) override;
    void OnConnectFailed(net::NetworkRunner&, net::ShutdownReason) override;
    void OnConnectRequest(net::NetworkRunner&, net::PlayerRef) override;
    void OnCustomAuthenticationResponse(net::NetworkRunner&) override;
    void OnDisconnectedFromServer(net::NetworkRunner&) override;
    void OnHostMigration(net::NetworkRunner&) override;
    void OnInput(net::NetworkRunner&) override;
    void OnInputMissing(net::NetworkRunner&, net::PlayerRef) override;
    void OnPlayerJoined(net::NetworkRunner&, net::PlayerRef) override;
    void OnPlayerLeft(net::NetworkRunner&, net::PlayerRef) override;
    void OnReliableDataReceived(net::NetworkRunner&, net::PlayerRef, const net::wire::Bytes&) override;
    void OnSceneLoadStart(net::NetworkRunner&) override;
    void OnSceneLoadDone(net::NetworkRunner&) override {}
    void OnSessionListUpdated(net::NetworkRunner&) override;
    void OnShutdown(net::NetworkRunner&, net::ShutdownReason) override;
    void OnUserSimulationMessage(net::NetworkRunner&) override;

private:
    engine::Sequence startSession(net::GameMode mode, std::string roomName);
    net::NetworkRunner& runner();
    void log(const std::string& line);
    void installLinks();

    int localPlayerCharacter_ = 0;
};

} // namespace quorzy
