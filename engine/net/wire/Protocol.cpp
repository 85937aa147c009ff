/*
 * Names the wire enums for display, classifies a datagram by its first byte and checks session
 * names. The toString functions return literals and give "?" for a value outside their enum.
 * peekKind and isValidSessionName keep no state and report bad input through their return value.
 */
#include "engine/net/wire/Protocol.h"

#include "engine/net/wire/Decoded.h"
#include "engine/net/wire/FixedString.h"

namespace net::wire {

const char* toString(DecodeError error) {
    switch (error) {
    case DecodeError::Truncated: return "truncated";
    case DecodeError::TrailingBytes: return "trailing bytes";
    case DecodeError::UnknownType: return "unknown type";
    case DecodeError::BadValue: return "bad value";
    case DecodeError::TooLarge: return "too large";
    }
    return "?";
}

const char* toString(JoinMode mode) {
    switch (mode) {
    case JoinMode::Host: return "Host";
    case JoinMode::Client: return "Client";
    case JoinMode::AutoHostOrClient: return "AutoHostOrClient";
    }
    return "?";
}

const char* toString(RefuseReason reason) {
    switch (reason) {
    case RefuseReason::SessionFull: return "SessionFull";
    case RefuseReason::SessionNotFound: return "SessionNotFound";
    case RefuseReason::SessionExists: return "SessionExists";
    case RefuseReason::InvalidSessionName: return "InvalidSessionName";
    case RefuseReason::InvalidPlayerCount: return "InvalidPlayerCount";
    case RefuseReason::VersionMismatch: return "VersionMismatch";
    }
    return "?";
}

const char* toString(EndReason reason) {
    switch (reason) {
    case EndReason::HostLeft: return "HostLeft";
    case EndReason::ServerShutdown: return "ServerShutdown";
    }
    return "?";
}

std::optional<Kind> peekKind(std::span<const std::uint8_t> datagram) {
    if (datagram.empty()) return std::nullopt;
    // The kinds have gaps, with nothing from 3 to 15, so each is listed where a range test would
    // let undefined values through. A new Kind must be added here or its datagrams count as
    // unknown.
    switch (static_cast<Kind>(datagram[0])) {
    case Kind::Join:
    case Kind::Forward:
    case Kind::Accepted:
    case Kind::Refused:
    case Kind::PlayerJoined:
    case Kind::PlayerLeft:
    case Kind::Ended:
    case Kind::Relayed: return static_cast<Kind>(datagram[0]);
    }
    return std::nullopt;
}

bool isValidSessionName(std::string_view name) {
    // The limit counts bytes, not characters: 32 two-byte letters fill it. An empty name passes
    // all the checks.
    if (name.size() > kMaxSessionName) return false;
    const std::u32string chars = decodeUtf8(name);
    if (encodeUtf8(chars) != name) return false; // invalid UTF-8 came back as U+FFFD
    // Control characters are sought among code points because the bytes 80 to 9F also occur inside
    // ordinary letters; U+00C0 is C3 80.
    for (char32_t c : chars)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
    return true;
}

} // namespace net::wire
