#include "server/sessiond/LeanService.h"

#include "engine/backend/enet/SocketCalls.h"

#include <enet/time.h>

// How enet_host_service walks the slots (the host's peerCount) is ENet 1.3's: another series must be
// checked against this file before it is built.
static_assert(ENET_VERSION_MAJOR == 1 && ENET_VERSION_MINOR == 3, "the lean service is written for ENet 1.3");

namespace quorzy::sessiond {
namespace {

// Resends and timeouts are found at most this late. A player's ENet is served once a frame, 16 ms apart,
// and resends after several round trips, which here include acknowledgements held for up to 35 ms.
constexpr enet_uint32 kWalkEveryMs = 10;

struct Slots {
    ENetHost* host;
    std::size_t count;
};

// ENet looks each datagram's peer up among the slots as it reads, and walks them once the socket is empty.
void showSlotsWhileReading(void* context, bool empty) {
    const auto& slots = *static_cast<Slots*>(context);
    slots.host->peerCount = empty ? 0 : slots.count;
}

} // namespace

int LeanService::service(ENetEvent* event) {
    const enet_uint32 now = enet_time_get();
    if (ENET_TIME_DIFFERENCE(now, lastWalk_) >= kWalkEveryMs ||
        ENET_TIME_DIFFERENCE(now, host_->bandwidthThrottleEpoch) >= ENET_HOST_BANDWIDTH_THROTTLE_INTERVAL) {
        lastWalk_ = now;
        return enet_host_service(host_, event, 0);
    }
    Slots slots{host_, host_->peerCount};
    net::datagrams::watchReceives(host_->socket, showSlotsWhileReading, &slots);
    host_->peerCount = 0;
    const int got = enet_host_service(host_, event, 0);
    host_->peerCount = slots.count;
    net::datagrams::watchReceives(host_->socket, nullptr, nullptr);
    return got;
}

} // namespace quorzy::sessiond
