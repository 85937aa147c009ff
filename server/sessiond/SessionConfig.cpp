/*
 * Reads the command line of the session server into a SessionConfig, taking one flag and its value
 * at a time and stopping at the first that does not fit. The config comes in holding its defaults,
 * so a flag that is not given leaves its field alone, and a flag given twice keeps the later
 * value. After a failure the config may already hold values from earlier flags, so it is meant to
 * be used only when the result is true.
 */
#include "server/sessiond/SessionConfig.h"

#include <charconv>

namespace quorzy::sessiond {
namespace {

// The whole text must be one number that fits T: "12abc" stops before the end, "70000" is out of
// range for the 16-bit port, and an empty text fails too. With trailing characters, `out` has
// already been overwritten when this returns false.
template <class T> bool parseNumber(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// The defaults and limits are written out by hand here, so a change in SessionConfig.h or in the
// range checks below must be repeated in this text.
const char* sessionUsage() {
    return "usage: quorzy-sessiond [--listen HOST:PORT] [--peer-timeout-ms N] [--join-timeout-ms N]\n"
           "                       [--max-peers N] [--message-rate N] [--message-burst N] [--tick-us N]\n"
           "                       [--ack-hold-ms N]\n"
           "  --listen HOST:PORT     UDP address (default 127.0.0.1:47801; port 0 picks a free one)\n"
           "  --peer-timeout-ms N    a peer that stops answering leaves its room after N ms (default 5000)\n"
           "  --join-timeout-ms N    a peer that joins no room within N ms is disconnected (default 5000)\n"
           "  --max-peers N          connections at once, at most 4095 (default 4095)\n"
           "  --message-rate N       game messages per second a peer may send; more are dropped (default 400)\n"
           "  --message-burst N      messages a peer may send at once above the rate (default 800)\n"
           "  --tick-us N            under load, serve the socket once a tick: 0.125 microseconds per connected\n"
           "                         peer, at most N (default 1000)\n"
           "  --ack-hold-ms N        under load, an acknowledgement-only datagram waits up to N ms for the next\n"
           "                         datagram to the same peer and rides in it; 0: only within one tick (default 35)\n";
}

bool parseSessionConfig(const std::vector<std::string>& args, SessionConfig& c, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            c.help = true;
            // Help takes no value and does not end the parsing, so a bad flag after it still gives
            // an error.
            continue;
        }
        // This comes before the flag is recognised: an unknown flag in last place is reported as
        // lacking a value.
        if (i + 1 >= args.size()) {
            error = flag + ": needs a value";
            return false;
        }
        const std::string& v = args[++i];
        bool good = false;
        if (flag == "--listen") {
            const auto colon = v.rfind(':');
            good = colon != std::string::npos && colon > 0 && parseNumber(v.substr(colon + 1), c.port);
            if (good) c.host = v.substr(0, colon);
        } else if (flag == "--peer-timeout-ms") {
            good = parseNumber(v, c.peerTimeoutMs) && c.peerTimeoutMs >= 100;
        } else if (flag == "--join-timeout-ms") {
            good = parseNumber(v, c.joinTimeoutMs) && c.joinTimeoutMs >= 100;
        } else if (flag == "--max-peers") {
            good = parseNumber(v, c.maxPeers) && c.maxPeers >= 1 && c.maxPeers <= 4095;
        } else if (flag == "--tick-us") {
            good = parseNumber(v, c.tickMicros) && c.tickMicros >= 0 && c.tickMicros <= 20000;
        } else if (flag == "--ack-hold-ms") {
            good = parseNumber(v, c.ackHoldMs) && c.ackHoldMs >= 0 && c.ackHoldMs <= 100;
        } else if (flag == "--message-rate") {
            // A double also parses from "nan", which fails this comparison and so counts as a bad
            // value.
            good = parseNumber(v, c.messageRate) && c.messageRate > 0;
        } else if (flag == "--message-burst") {
            good = parseNumber(v, c.messageBurst) && c.messageBurst >= 1;
        } else {
            error = flag + ": unknown option (try --help)";
            return false;
        }
        if (!good) {
            error = flag + ": bad value '" + v + "'";
            return false;
        }
    }
    return true;
}

} // namespace quorzy::sessiond
