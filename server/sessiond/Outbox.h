#pragma once
// What the room logic wants sent: each datagram once, to one or more peers, and who to disconnect.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/Protocol.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quorzy::sessiond {

using PeerId = std::uint32_t;

// Some of one room's peers: never more than its seats, so they are kept in place.
class PeerList {
public:
    PeerList() = default;
    PeerList(std::initializer_list<PeerId> ids) {
        for (PeerId id : ids) add(id);
    }
    void add(PeerId id) { ids_[count_++] = id; }
    bool empty() const { return count_ == 0; }
    const PeerId* begin() const { return ids_.data(); }
    const PeerId* end() const { return ids_.data() + count_; }

private:
    std::array<PeerId, net::wire::kMaxRoomSize> ids_{};
    std::uint8_t count_ = 0;
};

struct Outgoing {
    PeerList to;
    net::wire::Bytes datagram;
    bool reliable = true;
};

struct Outbox {
    std::vector<Outgoing> messages;
    std::vector<PeerId> disconnect; // after their messages have gone
    void send(const PeerList& to, net::wire::Bytes datagram, bool reliable = true) {
        if (!to.empty()) messages.push_back({to, std::move(datagram), reliable});
    }
};

} // namespace quorzy::sessiond
