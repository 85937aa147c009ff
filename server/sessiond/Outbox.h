#pragma once
// What the room logic wants sent: each datagram once, to one or more peers, and who to disconnect.
#include "engine/net/wire/Bytes.h"

#include <cstdint>
#include <vector>

namespace quorzy::sessiond {

using PeerId = std::uint32_t;

struct Outgoing {
    std::vector<PeerId> to;
    net::wire::Bytes datagram;
    bool reliable = true;
};

struct Outbox {
    std::vector<Outgoing> messages;
    std::vector<PeerId> disconnect; // after their messages have gone
    void send(std::vector<PeerId> to, net::wire::Bytes datagram, bool reliable = true) {
        if (!to.empty()) messages.push_back({std::move(to), std::move(datagram), reliable});
    }
};

} // namespace quorzy::sessiond
