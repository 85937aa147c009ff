#pragma once
// The payloads of the game's RPCs, in the order their fields travel; integers are int32 little-endian.
// encode() gives the payload alone (the RPC header is added by the frame); decode() checks the exact size.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Decoded.h"
#include "engine/net/wire/FixedString.h"

#include <cstdint>
#include <string>

namespace net::wire {

struct NoPayload {
    Bytes encode() const { return {}; }
    static Decoded<NoPayload> decode(ByteView payload);
    bool operator==(const NoPayload&) const = default;
};

struct PlayerScore {
    std::int32_t score = 0;
    Bytes encode() const;
    static Decoded<PlayerScore> decode(ByteView payload);
    bool operator==(const PlayerScore&) const = default;
};

// The character number as decimal text in the fixed 8-character string (36 bytes).
struct CharacterPreference {
    FixedString<8> characterId;
    Bytes encode() const;
    static Decoded<CharacterPreference> decode(ByteView payload);
    bool operator==(const CharacterPreference&) const = default;
};

// score, then the name: byte count (int32) and its UTF-8 bytes, zero-padded to a multiple of 4.
struct PlayerScoreAndName {
    std::int32_t score = 0;
    std::string name;
    Bytes encode() const;
    static Decoded<PlayerScoreAndName> decode(ByteView payload);
    bool operator==(const PlayerScoreAndName&) const = default;
};

// int32: any non-zero value counts as dead.
struct PlayerDeath {
    bool isDead = false;
    Bytes encode() const;
    static Decoded<PlayerDeath> decode(ByteView payload);
    bool operator==(const PlayerDeath&) const = default;
};

} // namespace net::wire
