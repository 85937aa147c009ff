#pragma once
// The session runner: a component that joins or creates a room on quorzy-sessiond and keeps this peer's
// part of the session: players, networked objects, RPCs, replicated properties and the session's scene.
// Everything happens on the main thread: the runner's update reads what arrived and raises the session
// callbacks (RunnerCallbacks.h); what this peer sends leaves at the runner's next update. A runner starts
// once; after a shutdown make a new one. See engine/net/README.md.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/net/NetworkIdAllocator.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/RunnerCallbacks.h"
#include "engine/net/SessionTypes.h"
#include "engine/net/wire/GameMessages.h"
#include "engine/net/wire/SessionMessages.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

class SessionConnection;
class NetworkBehaviour;
class NetworkedString;
class NetworkRigidBodySync;

class NetworkRunner : public engine::Component {
public:
    NetworkRunner();
    ~NetworkRunner() override;

    // Set before startGame.
    ServerAddress server;
    int timeoutMs = 5000; // to connect, to be answered, and for a server that stops answering
    bool provideInput = false;
    // The templates networked objects are spawned from, by id; the same ids on every peer.
    std::map<std::uint16_t, engine::Template> templates;

    void addCallbacks(INetworkRunnerCallbacks& callbacks);
    void removeCallbacks(INetworkRunnerCallbacks& callbacks);

    // Starts the session; the task is done in a later frame with success or a failure reason.
    std::shared_ptr<const StartGameTask> startGame(const StartGameArgs& args);
    // Ends the session (a no-op when already shut down): leaves the room, removes the spawned objects,
    // raises OnShutdown and, with destroyObject, destroys the runner's object.
    void shutdown(ShutdownReason reason = ShutdownReason::Ok, bool destroyObject = true);

    bool isRunning() const { return state_ == State::Running; }
    bool isShutdown() const { return state_ == State::ShutDown; }
    bool isHost() const { return isRunning() && local_.id == 0; }
    PlayerRef localPlayer() const { return local_; }
    const std::vector<PlayerRef>& activePlayers() const { return players_; }
    const std::string& sessionName() const { return sessionName_; }
    int maxPlayers() const { return maxPlayers_; }

    // Host only: builds the template for every peer, owned by `inputAuthority`. Null (logged) elsewhere.
    NetworkObject* spawn(std::uint16_t templateId, engine::Vec3 position, float rotation, PlayerRef inputAuthority);
    // Host only: removes the object on every peer.
    void despawn(NetworkObject& object);
    NetworkObject* find(NetworkObjectRef ref) const;
    // Each player's object, as the host's spawner registers it; null once that object is gone.
    void setPlayerObject(PlayerRef player, NetworkObject* object);
    NetworkObject* getPlayerObject(PlayerRef player) const;

    // Host only: makes `buildIndex` the scene of every peer (also of later joiners).
    bool setActiveScene(int buildIndex);
    int activeSceneIndex() const { return sessionScene_; }
    // Reliable bytes to one player, or to every other player with a default PlayerRef.
    bool sendReliableData(PlayerRef target, const wire::Bytes& bytes);

    void onCreate() override;
    void update(float dt) override;
    void onDestroy() override;

    // For the layer's own components.
    void attachSceneObject(NetworkObject& object);
    void objectDestroyed(NetworkObject& object);
    bool buildingSpawn() const { return buildingSpawn_; }
    void forward(std::uint8_t target, const wire::Bytes& message, bool reliable = true);

private:
    enum class State { Idle, Connecting, Joining, Running, Failed, ShutDown };

    void finishStart(StartGameResult result);
    void failStart(ShutdownReason reason, bool connectFailed);
    void handleSession(const wire::Bytes& datagram);
    void handleAccepted(const wire::Accepted& accepted);
    void handlePlayerJoined(PlayerRef player);
    void handlePlayerLeft(PlayerRef player);
    void handleGame(PlayerRef sender, const wire::Bytes& message);
    void handleSpawn(PlayerRef sender, const wire::Spawn& spawn);
    void handleRpc(PlayerRef sender, const wire::RpcFrame& frame);
    void processBacklog();
    void checkSceneLoad();
    void loadScene(int buildIndex);
    void sendSnapshot(PlayerRef player);
    NetworkObject* build(std::uint16_t templateId, engine::Vec3 position, float rotation);
    void attachPendingSceneObjects();
    void removeObject(NetworkObject& object);
    void drop(PlayerRef sender, const std::string& why);
    void raise(const std::function<void(INetworkRunnerCallbacks&)>& call);

    State state_ = State::Idle;
    std::unique_ptr<SessionConnection> connection_;
    std::shared_ptr<StartGameTask> startTask_;
    StartGameArgs args_;
    double deadline_ = 0;
    std::vector<INetworkRunnerCallbacks*> callbacks_;

    PlayerRef local_;
    std::vector<PlayerRef> players_;
    std::string sessionName_;
    int maxPlayers_ = 0;

    std::map<std::uint32_t, NetworkObject*> objects_;
    std::map<int, NetworkObjectRef> playerObjects_;
    NetworkIdAllocator ids_;
    std::uint16_t nextSceneSlot_ = wire::NetworkId::kFirstSceneSlot;
    bool buildingSpawn_ = false;

    int sessionScene_ = -1;
    int loadingScene_ = -1;
    struct Incoming {
        PlayerRef sender;
        wire::Bytes message;
    };
    std::deque<Incoming> backlog_; // held while a scene load is pending, so spawns land in the new scene
};

} // namespace net
