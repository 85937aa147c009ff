#pragma once
// The vocabulary of a multiplayer session: game modes, players, start arguments and results, and the
// reasons a session fails to start or ends.
#include <cstdint>
#include <string>

namespace net {

class NetworkSceneManager;

enum class GameMode { Host, Client, AutoHostOrClient };
const char* toString(GameMode mode);

// A player of the session by id, counted from 0 (the host is 0). A default PlayerRef is no player.
struct PlayerRef {
    int id = -1;
    bool valid() const { return id >= 0; }
    bool operator==(const PlayerRef&) const = default;
    auto operator<=>(const PlayerRef&) const = default;
};

// Why a start failed, or why a session ended. Ok is the normal shutdown.
enum class ShutdownReason {
    Ok,
    SessionFull,
    SessionNotFound,
    SessionExists,
    InvalidSessionName,
    InvalidPlayerCount,
    VersionMismatch,
    ServerUnreachable, // the server never answered the connection
    TimedOut,          // connected, but the join was not answered in time
    AlreadyRunning,    // this runner was started before
    HostLeft,
    ServerShutdown,
    ConnectionLost,
};
const char* toString(ShutdownReason reason);

struct StartGameArgs {
    GameMode gameMode = GameMode::AutoHostOrClient;
    std::string sessionName;
    int playerCount = 2; // the most players the session holds; the room's size wins when joining one
    NetworkSceneManager* sceneManager = nullptr; // loads the session's scenes; none: loaded directly
};

struct StartGameResult {
    bool ok = false;
    ShutdownReason reason = ShutdownReason::Ok;
};

// Filled in when the start is over; a sequence waits with until([task] { return task->done; }).
struct StartGameTask {
    bool done = false;
    StartGameResult result;
};

// Where quorzy-sessiond listens.
struct ServerAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 47801;
};
// "HOST:PORT" (an IPv4 address or a host name, then a port from 1 to 65535).
bool parseServerAddress(const std::string& text, ServerAddress& out);

} // namespace net
