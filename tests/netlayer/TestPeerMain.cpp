// A peer in a separate process, so tests can make it vanish with kill -9: it joins a room on
// quorzy-sessiond, prints "joined <id>" and then keeps the connection alive until it is killed.
#include "tests/netlayer/RawPeer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace net::wire;
    if (argc != 5) {
        std::fprintf(stderr, "usage: netlayer_test_peer PORT host|client|auto NAME MAXPLAYERS\n");
        return 2;
    }
    const std::string mode = argv[2];
    testing_support::RawPeer peer(static_cast<std::uint16_t>(std::stoi(argv[1])));
    const auto answer = peer.join(mode == "host"     ? JoinMode::Host
                                  : mode == "client" ? JoinMode::Client
                                                     : JoinMode::AutoHostOrClient,
                                  argv[3], std::stoi(argv[4]));
    const auto accepted = answer ? Accepted::decode(*answer) : Decoded<Accepted>(DecodeError::Truncated);
    if (!accepted) return 1;
    std::printf("joined %d\n", accepted->playerId);
    std::fflush(stdout);
    while (!peer.disconnected()) peer.drain(1);
    return 0;
}
