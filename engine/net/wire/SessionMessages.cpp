/*
 * Encodes and decodes the session datagrams. Most messages go through encodeMessage and
 * decodeMessage, which take the kind byte and a lambda for the fields; the decoding lambdas check
 * raw bytes before casting them to enums. Forward and Relayed share a two-byte envelope and are
 * written straight into a buffer that is already sized, which lets Relayed fill memory the caller
 * owns. Field order in each encoder has to match its decoder.
 */
#include "engine/net/wire/SessionMessages.h"

#include "engine/net/wire/Codec.h"

#include <cstring>

namespace net::wire {
namespace {

constexpr std::uint8_t kind(Kind k) { return static_cast<std::uint8_t>(k); }

// The length travels in one byte, so the name must not exceed 255 bytes; the reading side accepts
// at most kMaxSessionName.
void writeName(ByteWriter& w, const std::string& name) {
    w.u8(static_cast<std::uint8_t>(name.size()));
    w.text(name);
}

std::optional<DecodeError> readName(ByteReader& in, std::string& name) {
    const std::uint8_t length = in.u8();
    // The limit is applied to the length byte alone, before any text is read or stored.
    if (length > kMaxSessionName) return DecodeError::TooLarge;
    name = in.text(length);
    // A name cut short is not judged as text; the reader is simply left in its failed state.
    if (in.ok() && !isValidSessionName(name)) return DecodeError::BadValue;
    return std::nullopt;
}

// A Forward or a Relayed: its kind, the one byte that says where to or from, then the game message.
constexpr std::size_t kEnvelopeSize = 2;

// The caller must size `out` to at least kEnvelopeSize + message.size().
void writeEnvelope(Kind k, std::uint8_t where, ByteView message, std::span<std::uint8_t> out) {
    out[0] = kind(k);
    out[1] = where;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!message.empty()) std::memcpy(out.data() + kEnvelopeSize, message.data(), message.size());
}

// Accepts 0 to kMaxRoomSize - 1. The id is stored before the test, so it holds the rejected value
// on failure.
std::optional<DecodeError> readPlayerId(ByteReader& in, std::uint8_t& id) {
    id = in.u8();
    if (id >= kMaxRoomSize) return DecodeError::BadValue;
    return std::nullopt;
}

} // namespace

Bytes Join::encode() const {
    return encodeMessage(kind(Kind::Join), [&](ByteWriter& w) {
        w.u16(version);
        w.u8(static_cast<std::uint8_t>(mode));
        w.u8(maxPlayers);
        writeName(w, sessionName);
    });
}

Decoded<Join> Join::decode(ByteView bytes) {
    return decodeMessage<Join>(bytes, kind(Kind::Join), [](ByteReader& in, Join& m) -> std::optional<DecodeError> {
        m.version = in.u16();
        const std::uint8_t mode = in.u8();
        // Checked on the raw byte, so m.mode never receives a number outside 1 to 3. A new mode
        // numbered 4 would need this bound raised.
        if (mode < 1 || mode > 3) return DecodeError::UnknownType;
        m.mode = static_cast<JoinMode>(mode);
        m.maxPlayers = in.u8();
        return readName(in, m.sessionName);
    });
}

Bytes Accepted::encode() const {
    return encodeMessage(kind(Kind::Accepted), [&](ByteWriter& w) {
        w.u8(playerId);
        w.u8(maxPlayers);
        // The count comes ahead of the ids because the name follows them, and the decoder has to
        // know where it starts.
        w.u8(static_cast<std::uint8_t>(players.size()));
        for (std::uint8_t p : players) w.u8(p);
        writeName(w, sessionName);
    });
}

Decoded<Accepted> Accepted::decode(ByteView bytes) {
    return decodeMessage<Accepted>(
        bytes, kind(Kind::Accepted), [](ByteReader& in, Accepted& m) -> std::optional<DecodeError> {
            if (auto bad = readPlayerId(in, m.playerId)) return bad;
            m.maxPlayers = in.u8();
            // readPlayerId only knows the largest possible room; this narrows the id to the actual
            // one. With maxPlayers 2 the ids are 0 and 1, so a playerId of 2 is refused.
            if (m.maxPlayers < 1 || m.maxPlayers > kMaxRoomSize || m.playerId >= m.maxPlayers)
                return DecodeError::BadValue;
            const std::uint8_t count = in.u8();
            if (count > m.maxPlayers) return DecodeError::BadValue;
            // Testing in.ok() stops the list from growing once the bytes run out.
            for (int i = 0; i < count && in.ok(); ++i) {
                std::uint8_t id = 0;
                if (auto bad = readPlayerId(in, id)) return bad;
                m.players.push_back(id);
            }
            return readName(in, m.sessionName);
        });
}

Bytes Refused::encode() const {
    return encodeMessage(kind(Kind::Refused), [&](ByteWriter& w) { w.u8(static_cast<std::uint8_t>(reason)); });
}

Decoded<Refused> Refused::decode(ByteView bytes) {
    return decodeMessage<Refused>(bytes, kind(Kind::Refused),
                                  [](ByteReader& in, Refused& m) -> std::optional<DecodeError> {
                                      const std::uint8_t reason = in.u8();
                                      // A refusal reason numbered above 6 decodes as UnknownType
                                      // until this bound is raised with the enum.
                                      if (reason < 1 || reason > 6) return DecodeError::UnknownType;
                                      m.reason = static_cast<RefuseReason>(reason);
                                      return std::nullopt;
                                  });
}

Bytes PlayerJoined::encode() const {
    return encodeMessage(kind(Kind::PlayerJoined), [&](ByteWriter& w) { w.u8(playerId); });
}

Decoded<PlayerJoined> PlayerJoined::decode(ByteView bytes) {
    return decodeMessage<PlayerJoined>(bytes, kind(Kind::PlayerJoined),
                                       [](ByteReader& in, PlayerJoined& m) { return readPlayerId(in, m.playerId); });
}

// Same layout as PlayerJoined; the kind byte alone tells the two apart.
Bytes PlayerLeft::encode() const {
    return encodeMessage(kind(Kind::PlayerLeft), [&](ByteWriter& w) { w.u8(playerId); });
}

Decoded<PlayerLeft> PlayerLeft::decode(ByteView bytes) {
    return decodeMessage<PlayerLeft>(bytes, kind(Kind::PlayerLeft),
                                     [](ByteReader& in, PlayerLeft& m) { return readPlayerId(in, m.playerId); });
}

Bytes Ended::encode() const {
    return encodeMessage(kind(Kind::Ended), [&](ByteWriter& w) { w.u8(static_cast<std::uint8_t>(reason)); });
}

Decoded<Ended> Ended::decode(ByteView bytes) {
    return decodeMessage<Ended>(bytes, kind(Kind::Ended), [](ByteReader& in, Ended& m) -> std::optional<DecodeError> {
        const std::uint8_t reason = in.u8();
        if (reason < 1 || reason > 2) return DecodeError::UnknownType;
        m.reason = static_cast<EndReason>(reason);
        return std::nullopt;
    });
}

Bytes Forward::encode() const {
    // A 10-byte message gives a 12-byte datagram. An empty one still encodes, but decodeView
    // refuses it as Truncated.
    Bytes out(kEnvelopeSize + message.size());
    writeEnvelope(Kind::Forward, target, message, out);
    return out;
}

Decoded<Forward> Forward::decode(ByteView bytes) {
    const auto view = decodeView(bytes);
    if (!view) return view.error();
    // The checks are decodeView's; the copy made here lets the result outlive the received
    // datagram.
    return Forward{view->target, Bytes(view->message.begin(), view->message.end())};
}

// The returned message points into `bytes`, so the view must not be used after that buffer is
// freed or overwritten.
Decoded<Forward::View> Forward::decodeView(ByteView bytes) {
    return decodeMessage<View>(bytes, kind(Kind::Forward), [](ByteReader& in, View& m) -> std::optional<DecodeError> {
        m.target = in.u8();
        // kAllPeers is let through first because it is a target but need not be a valid player id.
        if (m.target != kAllPeers && m.target >= kMaxRoomSize) return DecodeError::BadValue;
        m.message = in.rest();
        if (m.message.empty()) return DecodeError::Truncated;
        return std::nullopt;
    });
}

Bytes Relayed::encode() const {
    // encodedSize() spells out the envelope as 2 in the header, so it must change together with
    // kEnvelopeSize.
    Bytes out(encodedSize(message.size()));
    encodeInto(sender, message, out);
    return out;
}

// Allocates nothing; `out` needs encodedSize(message.size()) bytes.
void Relayed::encodeInto(std::uint8_t sender, ByteView message, std::span<std::uint8_t> out) {
    writeEnvelope(Kind::Relayed, sender, message, out);
}

Decoded<Relayed> Relayed::decode(ByteView bytes) {
    return decodeMessage<Relayed>(bytes, kind(Kind::Relayed),
                                  [](ByteReader& in, Relayed& m) -> std::optional<DecodeError> {
                                      // Unlike a Forward's target, the sender must be one player,
                                      // so kAllPeers gets no exemption here.
                                      if (auto bad = readPlayerId(in, m.sender)) return bad;
                                      const ByteView rest = in.rest();
                                      if (rest.empty()) return DecodeError::Truncated;
                                      m.message.assign(rest.begin(), rest.end());
                                      return std::nullopt;
                                  });
}

} // namespace net::wire
