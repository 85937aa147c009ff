#pragma once
// The session events a runner raises, each on the main thread during the runner's update. Override the
// ones you need. Events that this layer's sessions never have are listed for completeness and noted.
#include "engine/net/SessionTypes.h"
#include "engine/net/wire/Bytes.h"

namespace net {

class NetworkRunner;

class INetworkRunnerCallbacks {
public:
    virtual ~INetworkRunnerCallbacks() = default;
    virtual void OnConnectedToServer(NetworkRunner&) {}
    // The server could not be reached, or did not answer the join in time.
    virtual void OnConnectFailed(NetworkRunner&, ShutdownReason) {}
    // On the host, as the server seats a new player; the request is already granted.
    virtual void OnConnectRequest(NetworkRunner&, PlayerRef) {}
    // Sessions here have no custom authentication: never raised.
    virtual void OnCustomAuthenticationResponse(NetworkRunner&) {}
    virtual void OnDisconnectedFromServer(NetworkRunner&) {}
    // The host leaving ends the session instead: never raised.
    virtual void OnHostMigration(NetworkRunner&) {}
    // Once a frame while the runner provides input.
    virtual void OnInput(NetworkRunner&) {}
    // No input travels between peers: never raised.
    virtual void OnInputMissing(NetworkRunner&, PlayerRef) {}
    // Every player on every peer: first everyone present when the local peer joins (itself included),
    // then each later arrival.
    virtual void OnPlayerJoined(NetworkRunner&, PlayerRef) {}
    virtual void OnPlayerLeft(NetworkRunner&, PlayerRef) {}
    virtual void OnReliableDataReceived(NetworkRunner&, PlayerRef, const wire::Bytes&) {}
    virtual void OnSceneLoadStart(NetworkRunner&) {}
    virtual void OnSceneLoadDone(NetworkRunner&) {}
    // There is no session list to browse: never raised.
    virtual void OnSessionListUpdated(NetworkRunner&) {}
    // Once, whatever ended the session (also a failed start, when the runner is shut down after it).
    virtual void OnShutdown(NetworkRunner&, ShutdownReason) {}
    // No simulation messages exist: never raised.
    virtual void OnUserSimulationMessage(NetworkRunner&) {}
};

} // namespace net
