/*
 * Encodes and decodes the messages peers exchange, each as a type byte followed by its fields in a
 * fixed order. The encode methods write through encodeMessage without checking values; the decode
 * methods pass a field reader to decodeMessage, which handles the type byte, short input and
 * leftover bytes. The order of writes in an encode must match the order of reads in its decode,
 * since nothing in the bytes names a field. RpcFrame and Data decode through a view that borrows
 * the input, then copy it into an owning message.
 */
#include "engine/net/wire/GameMessages.h"

#include "engine/net/wire/Codec.h"
#include "engine/net/wire/Protocol.h"

#include <cmath>

namespace net::wire {
namespace {

constexpr std::uint8_t type(GameType t) { return static_cast<std::uint8_t>(t); }

// An id with slot 0 is refused whatever its generation, so 0x00020000 fails. The ok() test keeps
// the 0 of a short read from counting as a bad id; decodeMessage then reports Truncated.
std::optional<DecodeError> readId(ByteReader& in, NetworkId& id) {
    id.value = in.u32();
    if (in.ok() && !id.valid()) return DecodeError::BadValue;
    return std::nullopt;
}

// A position or speed that is not a finite number would poison the physics of every peer.
std::optional<DecodeError> readFinite(ByteReader& in, std::initializer_list<float*> fields) {
    for (float* f : fields) {
        *f = in.f32();
        // Reads past the end give 0, which is finite, so a short message passes here and is
        // reported as Truncated by decodeMessage.
        if (!std::isfinite(*f)) return DecodeError::BadValue;
    }
    return std::nullopt;
}

} // namespace

std::optional<GameType> peekGameType(ByteView message) {
    // The bounds follow the first and last GameType, so a new type must widen them. Only the first
    // byte is examined; the rest may still fail to decode.
    if (message.empty() || message[0] < 1 || message[0] > 7) return std::nullopt;
    return static_cast<GameType>(message[0]);
}

Bytes Spawn::encode() const {
    return encodeMessage(type(GameType::Spawn), [&](ByteWriter& w) {
        w.u32(id.value);
        w.u16(templateId);
        w.u8(inputAuthority);
        w.f32(x);
        w.f32(y);
        w.f32(rotation);
    });
}

Decoded<Spawn> Spawn::decode(ByteView bytes) {
    return decodeMessage<Spawn>(bytes, type(GameType::Spawn),
                                [](ByteReader& in, Spawn& m) -> std::optional<DecodeError> {
                                    if (auto bad = readId(in, m.id)) return bad;
                                    // Slots from 0xF000 up belong to objects the scene builds
                                    // itself, so a spawn may not claim one. Despawn has no such
                                    // limit.
                                    if (m.id.isSceneObject()) return DecodeError::BadValue;
                                    m.templateId = in.u16();
                                    m.inputAuthority = in.u8();
                                    // Player ids run from 0 to 7 in a room of 8, so 8 is the first
                                    // value refused.
                                    if (m.inputAuthority >= kMaxRoomSize) return DecodeError::BadValue;
                                    return readFinite(in, {&m.x, &m.y, &m.rotation});
                                });
}

Bytes Despawn::encode() const {
    return encodeMessage(type(GameType::Despawn), [&](ByteWriter& w) { w.u32(id.value); });
}

Decoded<Despawn> Despawn::decode(ByteView bytes) {
    return decodeMessage<Despawn>(bytes, type(GameType::Despawn),
                                  [](ByteReader& in, Despawn& m) { return readId(in, m.id); });
}

Bytes Pose::encode() const {
    return encodeMessage(type(GameType::Pose), [&](ByteWriter& w) {
        w.u32(id.value);
        w.u32(sequence);
        // The order here is the order readFinite fills in decode. With the type byte, id and
        // sequence a pose takes 29 bytes.
        for (float f : {x, y, rotation, vx, vy}) w.f32(f);
    });
}

Decoded<Pose> Pose::decode(ByteView bytes) {
    return decodeMessage<Pose>(bytes, type(GameType::Pose), [](ByteReader& in, Pose& m) -> std::optional<DecodeError> {
        if (auto bad = readId(in, m.id)) return bad;
        m.sequence = in.u32();
        return readFinite(in, {&m.x, &m.y, &m.rotation, &m.vx, &m.vy});
    });
}

Bytes Property::encode() const {
    return encodeMessage(type(GameType::Property), [&](ByteWriter& w) {
        w.u32(id.value);
        w.u16(component);
        w.u16(property);
        // The string writes its count and all eight slots, used or not, so a property message is
        // 45 bytes long whatever the text.
        value.encode(w);
    });
}

Decoded<Property> Property::decode(ByteView bytes) {
    return decodeMessage<Property>(bytes, type(GameType::Property),
                                   [](ByteReader& in, Property& m) -> std::optional<DecodeError> {
                                       if (auto bad = readId(in, m.id)) return bad;
                                       m.component = in.u16();
                                       m.property = in.u16();
                                       // Component and property numbers are taken as they come;
                                       // only the id and the string are judged here.
                                       auto value = FixedString<8>::decode(in);
                                       if (!value) return value.error();
                                       m.value = *value;
                                       return std::nullopt;
                                   });
}

Bytes RpcFrame::encode() const {
    return encodeMessage(type(GameType::Rpc), [&](ByteWriter& w) {
        w.u32(header.object.value);
        w.u16(header.component);
        w.u16(header.number);
        // No length is written for the payload: it runs to the end of the message and so has to
        // come last.
        w.raw(payload);
    });
}

Decoded<RpcFrame> RpcFrame::decode(ByteView bytes) {
    const auto view = decodeView(bytes);
    if (!view) return view.error();
    // The view's payload points into `bytes`; copying it lets the returned frame outlive the
    // datagram.
    return RpcFrame{view->header, Bytes(view->payload.begin(), view->payload.end())};
}

Decoded<RpcFrame::View> RpcFrame::decodeView(ByteView bytes) {
    return decodeMessage<View>(bytes, type(GameType::Rpc), [](ByteReader& in, View& m) -> std::optional<DecodeError> {
        if (auto bad = readId(in, m.header.object)) return bad;
        m.header.component = in.u16();
        m.header.number = in.u16();
        // The limit covers header and payload but not the type byte, so 504 payload bytes pass and
        // 505 are refused.
        if (in.remaining() + RpcHeader::kSize > kMaxRpcFrame) return DecodeError::TooLarge;
        // Taking the rest leaves the reader at its end, which decodeMessage requires, so this
        // message cannot have trailing bytes.
        m.payload = in.rest();
        return std::nullopt;
    });
}

Bytes Scene::encode() const {
    return encodeMessage(type(GameType::Scene), [&](ByteWriter& w) { w.i32(buildIndex); });
}

Decoded<Scene> Scene::decode(ByteView bytes) {
    return decodeMessage<Scene>(bytes, type(GameType::Scene),
                                [](ByteReader& in, Scene& m) -> std::optional<DecodeError> {
                                    m.buildIndex = in.i32();
                                    // A scene index of 0 is valid; only negative ones are refused.
                                    if (m.buildIndex < 0) return DecodeError::BadValue;
                                    return std::nullopt;
                                });
}

Bytes Data::encode() const {
    return encodeMessage(type(GameType::Data), [&](ByteWriter& w) { w.raw(bytes); });
}

Decoded<Data> Data::decode(ByteView bytes) {
    const auto view = decodeView(bytes);
    if (!view) return view.error();
    return Data{Bytes(view->bytes.begin(), view->bytes.end())};
}

Decoded<Data::View> Data::decodeView(ByteView bytes) {
    return decodeMessage<View>(bytes, type(GameType::Data), [](ByteReader& in, View& m) -> std::optional<DecodeError> {
        // The 1024-byte limit leaves out the type byte. An empty message is accepted.
        if (in.remaining() > kMaxReliableData) return DecodeError::TooLarge;
        m.bytes = in.rest();
        return std::nullopt;
    });
}

} // namespace net::wire
