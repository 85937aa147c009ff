/*
 * Builds complete games in one process and steps them by hand, so that tests can watch several
 * peers share a session. Each peer owns an engine with three scenes and a runner, registers itself
 * for the runner's callbacks and logs every callback as a line of text. Incoming remote calls end
 * up in plain fields of the test components, where a test can read them. Nothing advances unless
 * frames are run, so a test starts its peers and then pumps them all together until its condition
 * holds.
 */
#pragma once
// Headless games with a session runner each, talking to a real quorzy-sessiond over loopback UDP.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRigidBodySync.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedString.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneManager.h"
#include "tests/netlayer/SessiondProcess.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

using namespace net;
using namespace net::wire;

// What the player object of the game carries, reduced to what the tests look at.
struct TestCharacter : NetworkBehaviour {
    // The handlers capture this and are registered in the constructor body, when the members they
    // write to already exist.
    TestCharacter() : NetworkBehaviour(kNetworkCharacterComponent) {
        handleRpc(rpcs::UpdatePlayerScore, [this](const PlayerScore& p, RpcInfo) { myScore = p.score; });
        // Goes through the networked string and not a plain field, so the change callback can
        // count it.
        handleRpc(rpcs::UpdateCharacterPreference,
                  [this](const CharacterPreference& p, RpcInfo) { playerCharacter.set(p.characterId.str()); });
        handleRpc(rpcs::UpdatePlayerScoreAndName, [this](const PlayerScoreAndName& p, RpcInfo) {
            myScore = p.score;
            playerName = p.name;
        });
        handleRpc(rpcs::UpdatePlayerDeath, [this](const PlayerDeath& p, RpcInfo) { dead = p.isDead; });
    }
    // Keeps the player alive when the session moves on to another scene.
    void onCreate() override { object().dontDestroyOnLoad(); }
    using NetworkBehaviour::sendRpc;
    int myScore = 0;
    std::string playerName;
    bool dead = false;
    int characterChanges = 0;
    // Declared after characterChanges, so the counter is already initialised whenever the change
    // callback runs.
    NetworkedString playerCharacter{*this, 0, "", [this] { ++characterChanges; }};
};

struct TestGameManager : NetworkBehaviour {
    TestGameManager() : NetworkBehaviour(kGameManagerComponent) {
        handleRpc(rpcs::SetAllPlayersToFreeMode, [this](const NoPayload&, RpcInfo) { ++freeModeCalls; });
    }
    using NetworkBehaviour::sendRpc;
    int freeModeCalls = 0;
};

// The key under which each peer registers buildPlayer. It has to be the same on all peers, since
// the number stands for the function that builds the object.
inline constexpr std::uint16_t kPlayerTemplate = 1;

inline engine::Object& buildPlayer(engine::World& world) {
    engine::Object& player = world.create("NetPlayer");
    player.tag = "network";
    player.addComponent<NetworkObject>();
    player.addComponent<TestCharacter>();
    auto& body = player.addComponent<engine::RigidBody>();
    // Without gravity the body does not fall by itself, so a change of position comes from the
    // test or from the synchronisation.
    body.gravityScale = 0;
    player.addComponent<NetworkRigidBodySync>();
    return player;
}

class Peer : public INetworkRunnerCallbacks {
public:
    explicit Peer(std::uint16_t port) {
        engine::SceneManager& scenes = engine_->scenes();
        scenes.add("MainMenu", 0, [](engine::Engine&) {});
        // The only scene that creates something: each peer that loads it builds its own manager
        // object with a NetworkObject on it.
        scenes.add("Waiting", 2, [](engine::Engine& e) {
            engine::Object& manager = e.world().create("GameManager");
            manager.addComponent<NetworkObject>();
            manager.addComponent<TestGameManager>();
        });
        scenes.add("Level", 3, [](engine::Engine&) {});
        scenes.loadNow("MainMenu");
        runner = &engine_.world().create("Runner").addComponent<NetworkRunner>();
        runner->server = {"127.0.0.1", port};
        // Shorter than the 5 s that pump allows by default, so a start that times out can still be
        // seen within one pump.
        runner->timeoutMs = 2000;
        runner->templates[kPlayerTemplate] = buildPlayer;
        // Registered by reference, so a Peer has to stay at its address while the runner lives.
        runner->addCallbacks(*this);
    }

    void start(GameMode mode, const std::string& session, int players) {
        // Only begins the start; the task is kept so that a test can follow it while frames run.
        task = runner->startGame(
            {.gameMode = mode, .sessionName = session, .playerCount = players, .sceneManager = nullptr});
    }
    void frame() { engine_.frame(); }
    engine::Engine& engine() { return *engine_; }
    // Compares the whole line with its arguments: "OnPlayerJoined 2" is found, "OnPlayerJoined"
    // alone is not.
    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    template <class T> std::vector<T*> all() { return engine_.world().findComponents<T>(); }
    // The object of `owner`, as this peer sees it.
    TestCharacter* characterOf(int owner) {
        // isValid() is asked first, so the authority is read only from valid objects. The result
        // is null while this peer has no character for that owner.
        for (TestCharacter* c : all<TestCharacter>())
            if (c->networkObject()->isValid() && c->networkObject()->inputAuthority().id == owner) return c;
        return nullptr;
    }

    std::vector<std::string> events;
    std::shared_ptr<const StartGameTask> task;
    NetworkRunner* runner; // gone once shutDown
    bool shutDown = false;
    ShutdownReason shutdownReason = ShutdownReason::Ok;

    void OnConnectedToServer(NetworkRunner&) override { events.push_back("OnConnectedToServer"); }
    void OnConnectFailed(NetworkRunner&, ShutdownReason r) override {
        events.push_back(std::string("OnConnectFailed ") + toString(r));
    }
    void OnConnectRequest(NetworkRunner&, PlayerRef p) override {
        events.push_back("OnConnectRequest " + std::to_string(p.id));
    }
    void OnDisconnectedFromServer(NetworkRunner&) override { events.push_back("OnDisconnectedFromServer"); }
    void OnPlayerJoined(NetworkRunner&, PlayerRef p) override {
        events.push_back("OnPlayerJoined " + std::to_string(p.id));
    }
    void OnPlayerLeft(NetworkRunner&, PlayerRef p) override {
        events.push_back("OnPlayerLeft " + std::to_string(p.id));
    }
    void OnReliableDataReceived(NetworkRunner&, PlayerRef p, const Bytes& b) override {
        // The bytes are logged as text, so a test that uses this should send readable characters.
        events.push_back("OnReliableDataReceived " + std::to_string(p.id) + " " + std::string(b.begin(), b.end()));
    }
    void OnSceneLoadStart(NetworkRunner&) override { events.push_back("OnSceneLoadStart"); }
    void OnSceneLoadDone(NetworkRunner&) override { events.push_back("OnSceneLoadDone"); }
    void OnShutdown(NetworkRunner&, ShutdownReason r) override {
        events.push_back(std::string("OnShutdown ") + toString(r));
        shutDown = true;
        shutdownReason = r;
    }

private:
    // Declared last and therefore destroyed first: callbacks that come while the engine is torn
    // down still find events and the other fields alive.
    HeadlessEngine engine_;
};

// Runs frames on every peer (with a short real-time pause, for the network) until `done`, at most 5 s.
template <class Done>
bool pump(const std::vector<Peer*>& peers, Done done, double seconds = 5,
          std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
    // The condition also does the work: every peer runs one frame before done is asked, so done
    // always sees all peers after the same round.
    return waitFor(
        [&] {
            for (Peer* p : peers) p->frame();
            return done();
        },
        seconds, pause);
}

} // namespace testing_support
