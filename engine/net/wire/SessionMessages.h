#pragma once
// The session messages between a peer and quorzy-sessiond: joining a room and hearing who comes and goes.
// Each is a plain struct with encode() (the whole datagram) and decode(), which checks the kind byte,
// every field and the exact length before anything is used.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Decoded.h"
#include "engine/net/wire/Protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace net::wire {

// Peer -> server, once: join or create the room `sessionName` of `maxPlayers` places. An empty name with
// the automatic mode means "any room with a free place of this size, else a new one".
struct Join {
    std::uint16_t version = kProtocolVersion;
    JoinMode mode = JoinMode::AutoHostOrClient;
    std::uint8_t maxPlayers = 2;
    std::string sessionName;
    Bytes encode() const;
    static Decoded<Join> decode(ByteView bytes);
    bool operator==(const Join&) const = default;
};

// Server -> peer: the peer is in the room as `playerId`; `players` are everyone present, itself included.
// The host is always player 0.
struct Accepted {
    std::uint8_t playerId = 0;
    std::uint8_t maxPlayers = 0;
    std::vector<std::uint8_t> players;
    std::string sessionName;
    Bytes encode() const;
    static Decoded<Accepted> decode(ByteView bytes);
    bool operator==(const Accepted&) const = default;
};

struct Refused {
    RefuseReason reason = RefuseReason::SessionNotFound;
    Bytes encode() const;
    static Decoded<Refused> decode(ByteView bytes);
    bool operator==(const Refused&) const = default;
};

struct PlayerJoined {
    std::uint8_t playerId = 0;
    Bytes encode() const;
    static Decoded<PlayerJoined> decode(ByteView bytes);
    bool operator==(const PlayerJoined&) const = default;
};

struct PlayerLeft {
    std::uint8_t playerId = 0;
    Bytes encode() const;
    static Decoded<PlayerLeft> decode(ByteView bytes);
    bool operator==(const PlayerLeft&) const = default;
};

// Server -> peer: the room is over; the server disconnects the peer next.
struct Ended {
    EndReason reason = EndReason::HostLeft;
    Bytes encode() const;
    static Decoded<Ended> decode(ByteView bytes);
    bool operator==(const Ended&) const = default;
};

// Peer -> server: a game message for the room; `target` is kAllPeers or one player id.
struct Forward {
    std::uint8_t target = kAllPeers;
    Bytes message; // an encoded game message (GameMessages.h)
    Bytes encode() const;
    static Decoded<Forward> decode(ByteView bytes);
    // The same checks, the message left where it is: a relay copies it once, into the datagram it sends.
    struct View {
        std::uint8_t target = kAllPeers;
        ByteView message;
    };
    static Decoded<View> decodeView(ByteView bytes);
    bool operator==(const Forward&) const = default;
};

// Server -> peer: a game message from player `sender` of the same room.
struct Relayed {
    std::uint8_t sender = 0;
    Bytes message;
    Bytes encode() const;
    // encode() into a buffer of encodedSize(message.size()) bytes that the caller already has.
    static constexpr std::size_t encodedSize(std::size_t messageSize) { return 2 + messageSize; }
    static void encodeInto(std::uint8_t sender, ByteView message, std::span<std::uint8_t> out);
    static Decoded<Relayed> decode(ByteView bytes);
    bool operator==(const Relayed&) const = default;
};

} // namespace net::wire
