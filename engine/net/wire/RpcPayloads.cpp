/*
 * Converts RPC payload structs to bytes and back. Each decode() passes a lambda that reads its
 * fields to decodePayload, which owns the reader and turns the outcome into either a value or one
 * DecodeError. The encoders write fields in the order the lambdas read them, so a change to one
 * side needs the same change on the other.
 */
#include "engine/net/wire/RpcPayloads.h"

#include "engine/net/wire/Protocol.h"

namespace net::wire {
namespace {

// Payloads have no type byte of their own: the RPC header names them.
template <class T, class ReadFields> Decoded<T> decodePayload(ByteView payload, ReadFields readFields) {
    ByteReader in(payload);
    T value{};
    const std::optional<DecodeError> bad = readFields(in, value);
    // Tested before `bad`, because a read past the end may hand the lambda a value it rejects. A
    // short payload is therefore reported as Truncated whatever the lambda returned.
    if (!in.ok()) return DecodeError::Truncated;
    if (bad) return *bad;
    if (!in.atEnd()) return DecodeError::TrailingBytes;
    return value;
}

// Rounds up to a multiple of 4: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8 and 0 stays 0.
std::size_t paddedTo4(std::size_t size) { return (size + 3) / 4 * 4; }

} // namespace

Decoded<NoPayload> NoPayload::decode(ByteView payload) {
    // The lambda reads nothing, so a single byte of payload ends as TrailingBytes.
    return decodePayload<NoPayload>(payload, [](ByteReader&, NoPayload&) -> std::optional<DecodeError> { return {}; });
}

Bytes PlayerScore::encode() const {
    Bytes out;
    ByteWriter(out).i32(score);
    return out;
}

Decoded<PlayerScore> PlayerScore::decode(ByteView payload) {
    return decodePayload<PlayerScore>(payload, [](ByteReader& in, PlayerScore& m) -> std::optional<DecodeError> {
        m.score = in.i32();
        return {};
    });
}

Bytes CharacterPreference::encode() const {
    Bytes out;
    ByteWriter w(out);
    characterId.encode(w);
    return out;
}

Decoded<CharacterPreference> CharacterPreference::decode(ByteView payload) {
    return decodePayload<CharacterPreference>(payload,
                                              [](ByteReader& in, CharacterPreference& m) -> std::optional<DecodeError> {
                                                  auto id = FixedString<8>::decode(in);
                                                  // When the bytes ran out, no error needs passing on:
                                                  // decodePayload reports Truncated from the reader's
                                                  // state.
                                                  if (!id) return in.ok() ? std::optional(id.error()) : std::nullopt;
                                                  m.characterId = *id;
                                                  return {};
                                              });
}

Bytes PlayerScoreAndName::encode() const {
    Bytes out;
    ByteWriter w(out);
    w.i32(score);
    // The count excludes the padding; decode() works the padding out again from it.
    w.i32(static_cast<std::int32_t>(name.size()));
    w.text(name);
    // A 5-byte name makes 13 bytes so far, and 8 - 5 = 3 zeros bring the payload to 16.
    out.resize(out.size() + paddedTo4(name.size()) - name.size(), 0);
    return out;
}

Decoded<PlayerScoreAndName> PlayerScoreAndName::decode(ByteView payload) {
    return decodePayload<PlayerScoreAndName>(payload,
                                             [](ByteReader& in, PlayerScoreAndName& m) -> std::optional<DecodeError> {
                                                 m.score = in.i32();
                                                 const std::int32_t count = in.i32();
                                                 if (!in.ok()) return {};
                                                 // Must come before the cast, which would turn -1
                                                 // into an enormous size.
                                                 if (count < 0) return DecodeError::BadValue;
                                                 const auto size = static_cast<std::size_t>(count);
                                                 if (size > kMaxRpcFrame) return DecodeError::TooLarge;
                                                 m.name = in.text(size);
                                                 // Padding has to be zero, so a name can't arrive
                                                 // with differing filler bytes.
                                                 for (std::uint8_t pad : in.take(paddedTo4(size) - size))
                                                     if (pad != 0) return DecodeError::BadValue;
                                                 // The name is accepted only if decoding and
                                                 // re-encoding it gives back the same bytes.
                                                 if (in.ok() && encodeUtf8(decodeUtf8(m.name)) != m.name)
                                                     return DecodeError::BadValue;
                                                 return {};
                                             });
}

Bytes PlayerDeath::encode() const {
    Bytes out;
    ByteWriter(out).i32(isDead ? 1 : 0);
    return out;
}

Decoded<PlayerDeath> PlayerDeath::decode(ByteView payload) {
    return decodePayload<PlayerDeath>(payload, [](ByteReader& in, PlayerDeath& m) -> std::optional<DecodeError> {
        // Decoding is looser than encoding: a received 7 becomes true and would be encoded again
        // as 1.
        m.isDead = in.i32() != 0;
        return {};
    });
}

} // namespace net::wire
