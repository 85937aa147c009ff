#pragma once
// The game messages peers send each other through the room: spawning and despawning networked objects,
// their poses, replicated properties, RPC frames, the session's scene and plain reliable data.
// The first byte is the GameType; decode() checks it, every field and the exact length.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Decoded.h"
#include "engine/net/wire/FixedString.h"

#include <cstdint>
#include <optional>

namespace net::wire {

enum class GameType : std::uint8_t { Spawn = 1, Despawn = 2, Pose = 3, Property = 4, Rpc = 5, Scene = 6, Data = 7 };

// The type of an encoded game message, if it has one we know.
std::optional<GameType> peekGameType(ByteView message);

// A networked object's id: a slot and the generation of that slot, so a message for an object that
// vanished never reaches the one that took its slot. Slots from kFirstSceneSlot up belong to the objects
// a scene builds (the generation is then the scene's build index); the host allocates the others.
struct NetworkId {
    std::uint32_t value = 0;
    static constexpr std::uint16_t kFirstSceneSlot = 0xF000;
    static NetworkId of(std::uint16_t slot, std::uint16_t generation) {
        return {static_cast<std::uint32_t>(generation) << 16 | slot};
    }
    std::uint16_t slot() const { return static_cast<std::uint16_t>(value & 0xFFFF); }
    std::uint16_t generation() const { return static_cast<std::uint16_t>(value >> 16); }
    bool valid() const { return slot() != 0; }
    bool isSceneObject() const { return slot() >= kFirstSceneSlot; }
    bool operator==(const NetworkId&) const = default;
};

// Host -> peers: build the object of template `templateId`, owned (input authority) by `inputAuthority`.
struct Spawn {
    NetworkId id;
    std::uint16_t templateId = 0;
    std::uint8_t inputAuthority = 0;
    float x = 0, y = 0, rotation = 0;
    Bytes encode() const;
    static Decoded<Spawn> decode(ByteView bytes);
    bool operator==(const Spawn&) const = default;
};

struct Despawn {
    NetworkId id;
    Bytes encode() const;
    static Decoded<Despawn> decode(ByteView bytes);
    bool operator==(const Despawn&) const = default;
};

// Host -> peers, unreliable: the body's pose; `sequence` rises, so a late datagram is ignored.
struct Pose {
    NetworkId id;
    std::uint32_t sequence = 0;
    float x = 0, y = 0, rotation = 0, vx = 0, vy = 0;
    Bytes encode() const;
    static Decoded<Pose> decode(ByteView bytes);
    bool operator==(const Pose&) const = default;
};

// Host -> peers: the authoritative value of a replicated string property.
struct Property {
    NetworkId id;
    std::uint16_t component = 0;
    std::uint16_t property = 0;
    FixedString<8> value;
    Bytes encode() const;
    static Decoded<Property> decode(ByteView bytes);
    bool operator==(const Property&) const = default;
};

// The RPC header: target object, component and RPC number (8 bytes); the payload follows it.
struct RpcHeader {
    NetworkId object;
    std::uint16_t component = 0;
    std::uint16_t number = 0;
    static constexpr std::size_t kSize = 8;
    bool operator==(const RpcHeader&) const = default;
};

// One RPC frame: header + payload, at most kMaxRpcFrame bytes. The payload is checked by the RPC's rule.
struct RpcFrame {
    RpcHeader header;
    Bytes payload;
    std::size_t frameSize() const { return RpcHeader::kSize + payload.size(); }
    Bytes encode() const;
    static Decoded<RpcFrame> decode(ByteView bytes);
    // The same checks, the payload left in the message.
    struct View {
        RpcHeader header;
        ByteView payload;
    };
    static Decoded<View> decodeView(ByteView bytes);
    bool operator==(const RpcFrame&) const = default;
};

// Host -> peers: the session's active scene.
struct Scene {
    std::int32_t buildIndex = 0;
    Bytes encode() const;
    static Decoded<Scene> decode(ByteView bytes);
    bool operator==(const Scene&) const = default;
};

// Any peer -> a peer: reliable bytes for the game's own use, at most kMaxReliableData.
struct Data {
    Bytes bytes;
    Bytes encode() const;
    static Decoded<Data> decode(ByteView bytes);
    // The same checks, the bytes left in the message.
    struct View {
        ByteView bytes;
    };
    static Decoded<View> decodeView(ByteView bytes);
    bool operator==(const Data&) const = default;
};

} // namespace net::wire
