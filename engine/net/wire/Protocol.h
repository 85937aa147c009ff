#pragma once
// Constants and enums of the multiplayer wire format shared by the game and quorzy-sessiond.
//
// Every datagram starts with a one-byte Kind. Peers send Join once, then Forward (a game message and its
// target); the server answers with the session kinds and relays game messages as Relayed, stamped with the
// sender's player id. Integers are little-endian. Reliable traffic goes on channel 0, poses on channel 1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace net::wire {

inline constexpr std::uint16_t kProtocolVersion = 1;
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kUnreliableChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

inline constexpr std::size_t kMaxSessionName = 64; // bytes of UTF-8
inline constexpr int kMaxRoomSize = 8;
inline constexpr std::size_t kMaxDatagram = 1200;
inline constexpr std::size_t kMaxRpcFrame = 512; // RPC header + payload
inline constexpr std::size_t kMaxReliableData = 1024;
// Target of a forwarded message: every other peer of the room, or one player id.
inline constexpr std::uint8_t kAllPeers = 0xFF;

enum class Kind : std::uint8_t {
    Join = 1,
    Forward = 2,
    Accepted = 16,
    Refused = 17,
    PlayerJoined = 18,
    PlayerLeft = 19,
    Ended = 20,
    Relayed = 21,
};

enum class JoinMode : std::uint8_t { Host = 1, Client = 2, AutoHostOrClient = 3 };

// Why the server refused a join.
enum class RefuseReason : std::uint8_t {
    SessionFull = 1,
    SessionNotFound = 2,
    SessionExists = 3,
    InvalidSessionName = 4,
    InvalidPlayerCount = 5,
    VersionMismatch = 6,
};

// Why the server ended a peer's session.
enum class EndReason : std::uint8_t { HostLeft = 1, ServerShutdown = 2 };

const char* toString(JoinMode mode);
const char* toString(RefuseReason reason);
const char* toString(EndReason reason);

// The kind byte of a datagram, if it has one we know.
std::optional<Kind> peekKind(std::span<const std::uint8_t> datagram);

// A session name is at most kMaxSessionName bytes of UTF-8 without control characters.
bool isValidSessionName(std::string_view name);

} // namespace net::wire
