/*
 * Gives session enums their printable names and parses a server address given as text. Both
 * toString overloads return string literals, so a caller has nothing to free, and a value outside
 * the enum falls through the switch to "?". parseServerAddress reports failure by returning false
 * and leaves its output as it was.
 */
#include "engine/net/SessionTypes.h"

#include <charconv>

namespace net {

const char* toString(GameMode mode) {
    switch (mode) {
    case GameMode::Host: return "Host";
    case GameMode::Client: return "Client";
    case GameMode::AutoHostOrClient: return "AutoHostOrClient";
    }
    return "?";
}

const char* toString(ShutdownReason reason) {
    switch (reason) {
    case ShutdownReason::Ok: return "Ok";
    case ShutdownReason::SessionFull: return "SessionFull";
    case ShutdownReason::SessionNotFound: return "SessionNotFound";
    case ShutdownReason::SessionExists: return "SessionExists";
    case ShutdownReason::InvalidSessionName: return "InvalidSessionName";
    case ShutdownReason::InvalidPlayerCount: return "InvalidPlayerCount";
    case ShutdownReason::VersionMismatch: return "VersionMismatch";
    case ShutdownReason::ServerUnreachable: return "ServerUnreachable";
    case ShutdownReason::TimedOut: return "TimedOut";
    case ShutdownReason::AlreadyRunning: return "AlreadyRunning";
    case ShutdownReason::HostLeft: return "HostLeft";
    case ShutdownReason::ServerShutdown: return "ServerShutdown";
    case ShutdownReason::ConnectionLost: return "ConnectionLost";
    }
    return "?";
}

bool parseServerAddress(const std::string& text, ServerAddress& out) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    unsigned port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    // from_chars stops at the first character that is not a digit, so "80x" fails on end != last,
    // and an empty port fails through ec.
    const auto [end, ec] = std::from_chars(first, last, port);
    // The range is tested before the cast to 16 bits, where 65536 would otherwise wrap to 0.
    if (ec != std::errc() || end != last || port == 0 || port > 65535) return false;
    out = {text.substr(0, colon), static_cast<std::uint16_t>(port)};
    return true;
}

} // namespace net
