/*
 * Runs a client's single ENet connection without blocking on the socket. connect() only starts the
 * handshake: its true means an attempt is under way, and poll() later reports Connected or
 * Disconnected. ENet makes progress inside poll(), so it has to be called regularly. The host and
 * its one peer live and die together, and both pointers are null when there is no connection.
 */
#include "engine/net/SessionConnection.h"

#include "engine/backend/enet/SocketCalls.h"
#include "engine/net/wire/Protocol.h"

#include <enet/enet.h>

namespace net {

namespace {

// enet_initialize is process-wide; it is safe to call more than once.
bool initialiseOnce() {
    // The static keeps the first result, so after a failed start every later connect() fails too.
    static const bool ok = enet_initialize() == 0;
    return ok;
}

} // namespace

struct SessionConnection::Impl {
    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;

    void destroy() {
        if (host) {
            // Unmanaging sends the held acknowledgements, which needs the socket still open, and
            // clears the entry for a descriptor the system may hand out again.
            datagrams::unmanageSocket(host->socket);
            enet_host_destroy(host);
        }
        host = nullptr;
        server = nullptr;
    }
};

SessionConnection::SessionConnection() : impl_(std::make_unique<Impl>()) {}

SessionConnection::~SessionConnection() { close(); }

bool SessionConnection::connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error) {
    close();
    if (!initialiseOnce()) {
        error = "the network library did not start";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        error = "unknown host " + host;
        return false;
    }
    address.port = port;
    impl_->host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
    if (!impl_->host) {
        error = "no UDP socket";
        return false;
    }
    impl_->host->maximumPacketSize = wire::kMaxDatagram + 64;
    datagrams::holdPlayerAcknowledgements(impl_->host->socket);
    impl_->server = enet_host_connect(impl_->host, &address, wire::kChannelCount, 0);
    if (!impl_->server) {
        impl_->destroy();
        error = "no connection slot";
        return false;
    }
    const auto timeout = static_cast<enet_uint32>(timeoutMs);
    // With minimum and maximum equal, the limit of 32 has no effect: timeoutMs alone decides when
    // an unanswered reliable command ends the connection.
    enet_peer_timeout(impl_->server, 32, timeout, timeout);
    return true;
}

void SessionConnection::poll(std::vector<ConnectionEvent>& events) {
    if (!impl_->host) return;
    ENetEvent event;
    // A disconnect destroys the host inside the loop, so the pointer is tested again before each
    // service call.
    while (impl_->host && enet_host_service(impl_->host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: events.push_back({ConnectionEvent::Type::Connected, {}}); break;
        case ENET_EVENT_TYPE_DISCONNECT:
            events.push_back({ConnectionEvent::Type::Disconnected, {}});
            impl_->destroy();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            events.push_back(
                {ConnectionEvent::Type::Received, {event.packet->data, event.packet->data + event.packet->dataLength}});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void SessionConnection::send(wire::ByteView datagram, bool reliable) {
    // Until the handshake completes, datagrams are dropped silently, reliable ones included.
    if (!impl_->server || impl_->server->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* packet = enet_packet_create(datagram.data(), datagram.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes over the packet only when the send succeeds; otherwise it is freed here.
    if (enet_peer_send(impl_->server, reliable ? wire::kReliableChannel : wire::kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void SessionConnection::flush() {
    if (impl_->host) enet_host_flush(impl_->host);
}

// The server is told only if the connection was established, and no Disconnected event follows.
void SessionConnection::close() {
    if (impl_->server && impl_->server->state == ENET_PEER_STATE_CONNECTED) {
        enet_peer_disconnect_now(impl_->server, 0);
        enet_host_flush(impl_->host);
    }
    impl_->destroy();
}

} // namespace net
