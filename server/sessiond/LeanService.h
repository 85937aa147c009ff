#pragma once
// ENet's service walks every peer slot twice, to send before and after it reads the socket. Under load the
// server sends once a tick, after the events (enet_host_flush), so those two walks mostly find nothing to
// send, yet with thousands of peers they cost as much as the flush. A lean service reads and dispatches
// without them: ENet walks only as many slots as its host says it has, so that count reads zero while ENet
// would walk and whole while it reads. Resends, timeouts and the bandwidth throttle are only looked at in
// those walks, so a full service still comes every 10 ms and whenever the throttle is due. The host's
// socket must be batched (DatagramBatching.h).
#include <enet/enet.h>

namespace quorzy::sessiond {

class LeanService {
public:
    explicit LeanService(ENetHost* host) : host_(host) {}
    // As enet_host_service(host, event, 0).
    int service(ENetEvent* event);

private:
    ENetHost* host_;
    enet_uint32 lastWalk_ = 0;
};

} // namespace quorzy::sessiond
