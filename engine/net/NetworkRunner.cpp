/*
 * Runs one session as a state machine: startGame connects, and update polls the connection and
 * moves through Connecting and Joining to Running, until a failure or shutdown ends it. Server
 * messages pass through handleSession, which updates players and objects or queues game messages
 * in a backlog for update to work off. The outcome of a start is put in a task the caller keeps,
 * and later changes are told through callbacks. Callbacks may change the runner, so loops that
 * raise them walk copies.
 */
#include "engine/net/NetworkRunner.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SessionConnection.h"
#include "engine/net/wire/SessionMessages.h"

#include <algorithm>
#include <chrono>

namespace net {

using namespace wire;

namespace {

// Network deadlines run on real time: the peers and the server do, whatever the game's clock says.
double realSeconds() {
    using namespace std::chrono;
    // The clock is steady, so setting the system time cannot trip or stretch a deadline.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ShutdownReason reasonFor(RefuseReason reason) {
    switch (reason) {
    case RefuseReason::SessionFull: return ShutdownReason::SessionFull;
    case RefuseReason::SessionNotFound: return ShutdownReason::SessionNotFound;
    case RefuseReason::SessionExists: return ShutdownReason::SessionExists;
    case RefuseReason::InvalidSessionName: return ShutdownReason::InvalidSessionName;
    case RefuseReason::InvalidPlayerCount: return ShutdownReason::InvalidPlayerCount;
    case RefuseReason::VersionMismatch: return ShutdownReason::VersionMismatch;
    }
    // Catches a value outside the enum. Leaving `default` out of the switch lets compilers warn
    // when a reason is added without a case.
    return ShutdownReason::ConnectionLost;
}

JoinMode joinMode(GameMode mode) {
    switch (mode) {
    case GameMode::Host: return JoinMode::Host;
    case GameMode::Client: return JoinMode::Client;
    case GameMode::AutoHostOrClient: return JoinMode::AutoHostOrClient;
    }
    return JoinMode::AutoHostOrClient;
}

} // namespace

NetworkRunner::NetworkRunner() : connection_(std::make_unique<SessionConnection>()) {}
NetworkRunner::~NetworkRunner() = default;

void NetworkRunner::raise(const std::function<void(INetworkRunnerCallbacks&)>& call) {
    // A callback may add or remove callbacks, or shut the runner down.
    const std::vector<INetworkRunnerCallbacks*> listeners = callbacks_;
    // Each listener is looked up in the live list just before its call, so one removed by an
    // earlier callback is not touched. One added meanwhile hears only later events.
    for (INetworkRunnerCallbacks* listener : listeners)
        if (std::find(callbacks_.begin(), callbacks_.end(), listener) != callbacks_.end()) call(*listener);
}

// Only the pointer is kept, so a listener must be removed before it is destroyed. Adding it twice
// has no effect, so it hears each event once.
void NetworkRunner::addCallbacks(INetworkRunnerCallbacks& callbacks) {
    if (std::find(callbacks_.begin(), callbacks_.end(), &callbacks) == callbacks_.end())
        callbacks_.push_back(&callbacks);
}

void NetworkRunner::removeCallbacks(INetworkRunnerCallbacks& callbacks) { std::erase(callbacks_, &callbacks); }

// The session has to outlast scene changes, so the runner's object is kept through them.
void NetworkRunner::onCreate() { object().dontDestroyOnLoad(); }

// The task may already be done on return, when the start fails here; otherwise a later update
// completes it.
std::shared_ptr<const StartGameTask> NetworkRunner::startGame(const StartGameArgs& args) {
    auto task = std::make_shared<StartGameTask>();
    // This answer uses a task of its own and leaves startTask_ alone, which may belong to a start
    // still under way.
    if (state_ != State::Idle) {
        task->done = true;
        task->result = {false, ShutdownReason::AlreadyRunning};
        return task;
    }
    startTask_ = task;
    args_ = args;
    const bool random = args.sessionName.empty();
    // An empty name stands for a random session, which only AutoHostOrClient may ask for.
    if (!isValidSessionName(args.sessionName) || (random && args.gameMode != GameMode::AutoHostOrClient)) {
        failStart(ShutdownReason::InvalidSessionName, false);
        return task;
    }
    if (args.playerCount < 1 || args.playerCount > kMaxRoomSize) {
        failStart(ShutdownReason::InvalidPlayerCount, false);
        return task;
    }
    std::string error;
    if (!connection_->connect(server.host, server.port, timeoutMs, error)) {
        engine().log().line("Session server " + server.host + ": " + error);
        failStart(ShutdownReason::ServerUnreachable, true);
        return task;
    }
    state_ = State::Connecting;
    // Connecting and joining each get the full timeout; the deadline is set anew when the join is
    // sent.
    deadline_ = realSeconds() + timeoutMs / 1000.0;
    return task;
}

// Fills in the pending task and lets go of it; the caller's shared pointer keeps the result alive.
// Without a pending task it does nothing.
void NetworkRunner::finishStart(StartGameResult result) {
    if (startTask_) {
        startTask_->result = result;
        startTask_->done = true;
    }
    startTask_.reset();
}

// connectFailed is set for trouble in reaching the server or a missing answer. Bad arguments and
// refusals are told only by the task.
void NetworkRunner::failStart(ShutdownReason reason, bool connectFailed) {
    connection_->close();
    state_ = State::Failed;
    // Finished before the callback, so a listener that looks at the task finds the result there.
    finishStart({false, reason});
    if (connectFailed) raise([&](INetworkRunnerCallbacks& c) { c.OnConnectFailed(*this, reason); });
}

void NetworkRunner::shutdown(ShutdownReason reason, bool destroyObject) {
    // This also stops a call made from within OnShutdown, as the state is set before that is
    // raised.
    if (state_ == State::ShutDown) return;
    connection_->close();
    // A start cut short has failed even when the shutdown was wanted, so Ok is not passed on as
    // its reason.
    if (startTask_) finishStart({false, reason == ShutdownReason::Ok ? ShutdownReason::ConnectionLost : reason});
    // The loop walks a copy, so it stays valid whatever a removal does to objects_.
    const auto objects = objects_;
    for (auto& [id, object] : objects) removeObject(*object);
    objects_.clear();
    playerObjects_.clear();
    backlog_.clear();
    players_.clear();
    state_ = State::ShutDown;
    raise([&](INetworkRunnerCallbacks& c) { c.OnShutdown(*this, reason); });
    if (destroyObject) object().world().destroy(object());
}

void NetworkRunner::onDestroy() {
    // The engine is going away or the object was destroyed without a shutdown: leave quietly.
    connection_->close();
    // Objects may outlive the runner, and their own onDestroy calls back through this pointer
    // unless it is null.
    for (auto& [id, object] : objects_) object->runner_ = nullptr;
    objects_.clear();
    state_ = State::ShutDown;
}

void NetworkRunner::update(float) {
    if (state_ == State::Idle || state_ == State::Failed || state_ == State::ShutDown) return;
    std::vector<ConnectionEvent> events;
    connection_->poll(events);
    for (ConnectionEvent& event : events) {
        // An earlier event may have ended the session; those behind it are then dropped.
        if (state_ == State::ShutDown || state_ == State::Failed) break;
        switch (event.type) {
        case ConnectionEvent::Type::Connected:
            raise([&](INetworkRunnerCallbacks& c) { c.OnConnectedToServer(*this); });
            connection_->send(Join{.version = kProtocolVersion,
                                   .mode = joinMode(args_.gameMode),
                                   .maxPlayers = static_cast<std::uint8_t>(args_.playerCount),
                                   .sessionName = args_.sessionName}
                                  .encode(),
                              true);
            state_ = State::Joining;
            deadline_ = realSeconds() + timeoutMs / 1000.0;
            break;
        case ConnectionEvent::Type::Disconnected:
            // What a lost connection means depends on the phase: a start under way fails through
            // its task, while a running session is shut down.
            if (state_ == State::Connecting) {
                failStart(ShutdownReason::ServerUnreachable, true);
            } else if (state_ == State::Joining) {
                failStart(ShutdownReason::TimedOut, true);
            } else {
                raise([&](INetworkRunnerCallbacks& c) { c.OnDisconnectedFromServer(*this); });
                shutdown(ShutdownReason::ConnectionLost);
            }
            break;
        case ConnectionEvent::Type::Received: handleSession(event.data); break;
        }
    }
    // Checked after the poll, so an answer that has already arrived wins over a deadline that
    // passed during a long frame.
    if ((state_ == State::Connecting || state_ == State::Joining) && realSeconds() > deadline_)
        failStart(state_ == State::Connecting ? ShutdownReason::ServerUnreachable : ShutdownReason::TimedOut, true);
    // Read again because the events or the deadline above may have changed the state.
    if (state_ != State::Running) return;
    checkSceneLoad();
    processBacklog();
    if (provideInput) raise([&](INetworkRunnerCallbacks& c) { c.OnInput(*this); });
    // Comes last, so that what the backlog and OnInput gave the connection is covered by this
    // flush.
    connection_->flush();
}

void NetworkRunner::handleSession(const Bytes& datagram) {
    const auto kind = peekKind(datagram);
    // Only an answer to the join counts here. Anything else is logged and dropped, and the join
    // goes on waiting until its deadline.
    if (state_ == State::Joining) {
        if (kind == Kind::Accepted) {
            if (auto accepted = Accepted::decode(datagram)) return handleAccepted(*accepted);
        } else if (kind == Kind::Refused) {
            if (auto refused = Refused::decode(datagram)) return failStart(reasonFor(refused->reason), false);
        }
        return drop({}, "an unexpected answer to the join");
    }
    if (state_ != State::Running) return;
    // A datagram without a readable kind is treated as Join, which has no case here, so it ends in
    // the drop below.
    switch (kind.value_or(Kind::Join)) {
    case Kind::Relayed:
        // Game messages are queued and not run here. One that names the local player as its sender
        // is dropped.
        if (auto relayed = Relayed::decode(datagram); relayed && relayed->sender != local_.id)
            return backlog_.push_back({PlayerRef{relayed->sender}, std::move(relayed.value().message)});
        break;
    case Kind::PlayerJoined:
        if (auto joined = PlayerJoined::decode(datagram)) return handlePlayerJoined({joined->playerId});
        break;
    case Kind::PlayerLeft:
        if (auto left = PlayerLeft::decode(datagram)) return handlePlayerLeft({left->playerId});
        break;
    case Kind::Ended:
        if (auto ended = Ended::decode(datagram)) {
            raise([&](INetworkRunnerCallbacks& c) { c.OnDisconnectedFromServer(*this); });
            return shutdown(ended->reason == EndReason::HostLeft ? ShutdownReason::HostLeft
                                                                 : ShutdownReason::ServerShutdown);
        }
        break;
    default: break;
    }
    drop({}, "a malformed or unexpected session message");
}

// State, own id and player list are set before the task completes and callbacks run, so both show
// a session that is already running.
void NetworkRunner::handleAccepted(const Accepted& accepted) {
    state_ = State::Running;
    local_ = {accepted.playerId};
    sessionName_ = accepted.sessionName;
    maxPlayers_ = accepted.maxPlayers;
    players_.clear();
    for (std::uint8_t id : accepted.players) players_.push_back({id});
    // handlePlayerJoined inserts with upper_bound, which needs the list sorted.
    std::sort(players_.begin(), players_.end());
    finishStart({true, ShutdownReason::Ok});
    // Waiting scene objects are attached first, so listeners of OnPlayerJoined find them in place.
    attachPendingSceneObjects();
    for (PlayerRef player : std::vector<PlayerRef>(players_))
        raise([&](INetworkRunnerCallbacks& c) { c.OnPlayerJoined(*this, player); });
}

void NetworkRunner::handlePlayerJoined(PlayerRef player) {
    // A repeated notice for a known player is ignored, so no one is announced twice.
    if (std::find(players_.begin(), players_.end(), player) != players_.end()) return;
    players_.insert(std::upper_bound(players_.begin(), players_.end(), player), player);
    if (isHost()) {
        raise([&](INetworkRunnerCallbacks& c) { c.OnConnectRequest(*this, player); });
        // Sent before OnPlayerJoined is raised, so whatever the host's listeners send to the
        // newcomer there follows the snapshot.
        sendSnapshot(player);
    }
    raise([&](INetworkRunnerCallbacks& c) { c.OnPlayerJoined(*this, player); });
    for (auto& [id, object] : std::map(objects_))
        for (NetworkBehaviour* b : object->behaviours()) b->playerJoined(player);
}

void NetworkRunner::handlePlayerLeft(PlayerRef player) {
    if (std::erase(players_, player) == 0) return;
    // Raised while the leaver's objects still exist, so listeners can look at them; the host
    // despawns them at the end.
    raise([&](INetworkRunnerCallbacks& c) { c.OnPlayerLeft(*this, player); });
    // Hooks may despawn objects, so the loop walks a copy and skips entries that have left
    // objects_, whose pointers may no longer be good.
    for (auto& [id, object] : std::map(objects_))
        if (objects_.contains(id))
            for (NetworkBehaviour* b : object->behaviours()) b->playerLeft(player);
    playerObjects_.erase(player.id);
    // What the leaver owned goes with them.
    if (isHost())
        for (auto& [id, object] : std::map(objects_))
            if (objects_.contains(id) && object->inputAuthority() == player) despawn(*object);
}

void NetworkRunner::drop(PlayerRef sender, const std::string& why) {
    const std::string from = sender.valid() ? "player " + std::to_string(sender.id) : "the server";
    engine().log().line("Network: dropped a message from " + from + ": " + why);
}

void NetworkRunner::forward(std::uint8_t target, const Bytes& message, bool reliable) {
    // Outside a running session the message is dropped without a log line.
    if (isRunning()) connection_->send(Forward{target, message}.encode(), reliable);
}

bool NetworkRunner::sendReliableData(PlayerRef target, const Bytes& bytes) {
    // False means nothing was sent, which includes data addressed to the local player.
    if (!isRunning() || bytes.size() > kMaxReliableData || target == local_) return false;
    // A target that is not valid addresses all peers. True means only that the data was handed on,
    // not that it arrived.
    forward(target.valid() ? static_cast<std::uint8_t>(target.id) : kAllPeers, Data{bytes}.encode());
    return true;
}

} // namespace net
