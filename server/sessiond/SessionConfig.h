#pragma once
// The command line of quorzy-sessiond.
#include <cstdint>
#include <string>
#include <vector>

namespace quorzy::sessiond {

struct SessionConfig {
    std::string host = "127.0.0.1";
    std::uint16_t port = 47801; // 0 picks a free one
    int maxPeers = 4095;        // the most one socket can carry
    int peerTimeoutMs = 5000;   // a peer that stops answering is gone after this
    int joinTimeoutMs = 5000;   // a peer that connects but joins no room is dropped after this
    double messageRate = 400;   // game messages a peer may send per second, on average
    double messageBurst = 800;
    int tickMicros = 1000; // under load, the longest tick (the server serves its socket once per tick)
    int ackHoldMs = 35;    // an acknowledgement waits this long for a datagram to the same peer to ride in
    bool help = false;
};

// Parses argv; a bad flag or value gives an error text naming it.
bool parseSessionConfig(const std::vector<std::string>& args, SessionConfig& config, std::string& error);
const char* sessionUsage();

} // namespace quorzy::sessiond
