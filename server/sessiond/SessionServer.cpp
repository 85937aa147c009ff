#include "server/sessiond/SessionServer.h"

#include "server/sessiond/DatagramBatching.h"
#include "server/sessiond/EnetMemory.h"
#include "server/sessiond/LeanService.h"
#include "server/sessiond/RateLimiter.h"
#include "server/sessiond/SessionLog.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace quorzy::sessiond {

using namespace net::wire;

namespace {

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Over-limit drops are counted and logged once a second per peer, so a flood cannot flood the log.
constexpr double kDropLogInterval = 1.0;
constexpr int kSocketBuffer = 8 << 20;
// Under load, each connected peer lengthens the tick by this much, up to the configured tick.
constexpr double kTickPerPeer = 0.125e-6;

} // namespace

struct SessionServer::Impl {
    struct Peer {
        PeerId id;
        ENetPeer* enet;
        double connectedAt;
        RateLimiter limiter;
        long overLimit = 0;
        double lastOverLimitLog = 0;
    };

    SessionConfig config;
    ENetHost* host = nullptr;
    RoomTable rooms;
    std::unordered_map<PeerId, Peer> peers; // its elements stay in place: each ENet peer points at its own
    PeerId nextPeer = 1;
    double roundTime = 0; // when the current round of ENet events came in: their time, for the rate limits

    void connect(ENetPeer* enet) {
        const PeerId id = nextPeer++;
        const double now = roundTime;
        const auto [added, _] =
            peers.emplace(id, Peer{id, enet, now, RateLimiter(config.messageRate, config.messageBurst, now)});
        enet->data = &added->second;
        const auto timeout = static_cast<enet_uint32>(config.peerTimeoutMs);
        enet_peer_timeout(enet, 32, timeout, timeout);
    }

    // A peer ENet lets go before its connection was reported has no Peer yet.
    static Peer* peerOf(const ENetPeer* enet) { return static_cast<Peer*>(enet->data); }

    void disconnect(ENetPeer* enet) {
        const Peer* peer = peerOf(enet);
        if (!peer) return;
        const PeerId id = peer->id;
        enet->data = nullptr;
        deliver(rooms.leave(id));
        peers.erase(id);
    }

    void drop(const Peer& peer, std::string_view why) {
        logLine("dropped a message from peer " + std::to_string(peer.id) + " (" + rooms.describe(peer.id) +
                "): " + std::string(why));
    }

    void receive(Peer& peer, ByteView datagram) {
        if (datagram.size() > kMaxDatagram) return drop(peer, "oversized datagram");
        const double now = roundTime;
        if (!peer.limiter.allow(now)) {
            ++peer.overLimit;
            if (now - peer.lastOverLimitLog >= kDropLogInterval) {
                drop(peer, "over the message rate (" + std::to_string(peer.overLimit) + " so far)");
                peer.lastOverLimitLog = now;
            }
            return;
        }
        const auto kind = peekKind(datagram);
        if (kind == Kind::Join) {
            const auto join = Join::decode(datagram);
            if (!join) return drop(peer, std::string("malformed join: ") + toString(join.error()));
            if (rooms.seated(peer.id)) return drop(peer, "a second join");
            const Outbox out = rooms.join(peer.id, *join);
            if (rooms.seated(peer.id))
                logLine("peer " + std::to_string(peer.id) + " joined " + rooms.describe(peer.id));
            return deliver(out);
        }
        if (kind == Kind::Forward) {
            const auto forward = Forward::decodeView(datagram);
            if (!forward) return drop(peer, std::string("malformed forward: ") + toString(forward.error()));
            const RoomTable::Routed routed = rooms.route(peer.id, *forward);
            if (!routed.dropped.empty()) return drop(peer, routed.dropped);
            return relay(routed.relay, forward->message);
        }
        drop(peer, "not a message a peer sends");
    }

    // The relayed datagram is written straight into the one packet its receivers share.
    void relay(const RoomTable::Relay& relay, ByteView message) {
        if (relay.to.empty()) return;
        ENetPacket* packet = enet_packet_create(nullptr, Relayed::encodedSize(message.size()), flagsOf(relay.reliable));
        Relayed::encodeInto(relay.sender, message, {packet->data, packet->dataLength});
        sendTo(relay.to, packet, relay.reliable);
    }

    static enet_uint32 flagsOf(bool reliable) { return reliable ? ENET_PACKET_FLAG_RELIABLE : 0; }

    void sendTo(const PeerList& to, ENetPacket* packet, bool reliable) {
        for (PeerId id : to)
            if (auto peer = peers.find(id); peer != peers.end())
                enet_peer_send(peer->second.enet, reliable ? kReliableChannel : kUnreliableChannel, packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }

    void deliver(const Outbox& out) {
        for (const Outgoing& message : out.messages)
            sendTo(message.to,
                   enet_packet_create(message.datagram.data(), message.datagram.size(), flagsOf(message.reliable)),
                   message.reliable);
        for (PeerId id : out.disconnect)
            if (auto peer = peers.find(id); peer != peers.end()) enet_peer_disconnect_later(peer->second.enet, 0);
    }

    // Connections that never joined a room are let go.
    void dropIdle() {
        const double now = secondsNow();
        for (auto& [id, peer] : peers)
            if (!rooms.seated(id) && now - peer.connectedAt > config.joinTimeoutMs / 1000.0 &&
                peer.enet->state == ENET_PEER_STATE_CONNECTED) {
                logLine("peer " + std::to_string(id) + " joined no room in time; disconnecting");
                enet_peer_disconnect(peer.enet, 0);
            }
    }

    void handle(const ENetEvent& event) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: connect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: disconnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: {
            if (Peer* peer = peerOf(event.peer)) receive(*peer, ByteView(event.packet->data, event.packet->dataLength));
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
};

SessionServer::SessionServer(SessionConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
}

SessionServer::~SessionServer() {
    if (!impl_->host) return;
    batchDatagrams(-1, {});
    enet_host_destroy(impl_->host);
}

bool SessionServer::open(std::string& error) {
    if (!initialiseEnetWithFreeLists()) {
        error = "could not initialise the network library";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, impl_->config.host.c_str()) != 0) {
        error = "not an IP address: " + impl_->config.host;
        return false;
    }
    address.port = impl_->config.port;
    impl_->host = enet_host_create(&address, static_cast<std::size_t>(impl_->config.maxPeers), kChannelCount, 0, 0);
    if (!impl_->host) {
        error = "could not bind UDP " + impl_->config.host + ":" + std::to_string(impl_->config.port);
        return false;
    }
    // ENet refuses to reassemble anything larger (the sender only jams its own connection with it); what
    // lies between the two limits is dropped and logged here.
    impl_->host->maximumPacketSize = 4 * kMaxDatagram;
    // Thousands of peers send in bursts; a few milliseconds without service must not overflow the socket
    // (a lost datagram costs a retransmission, tens of milliseconds). The kernel caps this at rmem_max.
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, kSocketBuffer);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_SNDBUF, kSocketBuffer);
    batchDatagrams(impl_->host->socket, std::chrono::milliseconds(impl_->config.ackHoldMs));
    return true;
}

std::uint16_t SessionServer::port() const { return impl_->host ? impl_->host->address.port : 0; }

void SessionServer::run(const std::atomic<bool>& stop) {
    ENetHost* host = impl_->host;
    double lastIdleCheck = secondsNow();
    const double longestTick = impl_->config.tickMicros / 1e6;
    LeanService lean(host);
    bool busy = false;
    while (!stop.load(std::memory_order_relaxed)) {
        // Under load the socket is served once a tick, everything that arrived meanwhile, mostly without
        // ENet's walks over every peer slot (LeanService.h); what the events queue goes to the kernel at
        // the tick's end, many datagrams to a call (DatagramBatching.h). Idle, it sleeps until a datagram
        // comes.
        const double tickStart = secondsNow();
        // The tick pays for the flush's walk over the connected peers: a few peers are served at once,
        // 4,000 every half millisecond.
        const double tick = std::min(longestTick, static_cast<double>(impl_->peers.size()) * kTickPerPeer);
        ENetEvent event;
        int got = busy ? lean.service(&event) : enet_host_service(host, &event, 50);
        impl_->roundTime = secondsNow();
        busy = got > 0;
        while (got > 0) {
            impl_->handle(event);
            got = enet_host_check_events(host, &event);
        }
        if (secondsNow() - lastIdleCheck > 0.25) {
            impl_->dropIdle();
            lastIdleCheck = secondsNow();
        }
        if (busy) {
            enet_host_flush(host);
            flushDatagrams();
            const double rest = tickStart + tick - secondsNow();
            if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        }
    }
    impl_->deliver(impl_->rooms.endAll());
    enet_host_flush(host);
    flushDatagrams();
    // Give the goodbyes a moment to arrive before the socket closes.
    const double until = secondsNow() + 0.2;
    ENetEvent event;
    while (secondsNow() < until && enet_host_service(host, &event, 10) >= 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
}

} // namespace quorzy::sessiond
