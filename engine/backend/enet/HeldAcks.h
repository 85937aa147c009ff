#pragma once
// ENet answers every reliable command with an acknowledgement and sends the ones it owes a peer in a
// datagram of their own, unless it has something else for that peer in the same round. On loopback a
// datagram costs its sender and its receiver more than anything else ENet does, and at game rates the
// acknowledgements rarely find company in the same round, so here an acknowledgement-only datagram waits up
// to `hold` for the next datagram to the same peer and rides in it (acknowledgements first, as ENet orders
// them). Nothing but the acknowledgements waits. The datagrams are ENet's own, without checksums or
// compression, as the game and quorzy-sessiond send them; anything this does not recognise is passed on
// untouched.
#include "engine/backend/enet/OpenTable.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace net::datagrams {

struct Datagram {
    ENetAddress to;
    std::vector<std::uint8_t> bytes;
};

class HeldAcks {
public:
    using Clock = std::chrono::steady_clock;
    explicit HeldAcks(Clock::duration hold) : hold_(hold) {}

    // Appends to `out` what goes to the kernel now for `datagram`: nothing (it is kept), itself with the
    // acknowledgements held for its peer inside, or, when they do not fit, those and then itself. The
    // buffer of acknowledgements that rode in another datagram goes to `spare`, when given, for reuse.
    void send(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out,
              std::vector<std::vector<std::uint8_t>>* spare = nullptr);
    // Appends the held datagrams whose time is up, oldest first.
    void release(Clock::time_point now, std::vector<Datagram>& out);
    void releaseAll(std::vector<Datagram>& out) { release(Clock::time_point::max(), out); }
    bool empty() const { return held_.empty(); }

private:
    struct Held {
        Datagram datagram;
        std::uint64_t serial; // tells this holding from an earlier one for the same peer
    };
    struct Due {
        Clock::time_point at;
        std::uint64_t peer;
        std::uint64_t serial;
    };
    Clock::duration hold_;
    OpenTable<Held> held_;     // by peer: address and ENet's peer id
    std::deque<Due> dueOrder_; // oldest first; an entry whose holding is gone is skipped
    std::uint64_t nextSerial_ = 0;
};

} // namespace net::datagrams
