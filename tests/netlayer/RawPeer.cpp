/*
 * Drives one ENet client connection by hand, without a thread of its own: the connection moves on
 * only while a call here services it. Each wait runs the private service step, which records
 * connects and disconnects and copies arriving datagrams into an inbox. The receiving calls search
 * that inbox, take out what matches and leave the rest for later calls. The waits have time
 * limits, so a silent server makes a test fail instead of hang.
 */
#include "tests/netlayer/RawPeer.h"

#include <enet/enet.h>

#include <chrono>

namespace testing_support {

using namespace net::wire;

RawPeer::RawPeer(std::uint16_t port) {
    // A static local, so ENet is started once per process and later peers reuse the result. If it
    // failed, host_ stays null and connected() stays false.
    static const bool initialised = enet_initialize() == 0;
    if (!initialised) return;
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    // The handshake needs servicing to progress. After 3 s the constructor returns even without a
    // connection, so callers have to look at connected().
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connected_ && !disconnected_ && std::chrono::steady_clock::now() < until) service(10);
}

RawPeer::~RawPeer() {
    if (host_) enet_host_destroy(host_);
}

void RawPeer::service(int timeoutMs) {
    ENetEvent event;
    // Only this call waits; the loop then takes the events already queued without waiting again.
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            // The bytes are copied because a received packet belongs to the receiver, who has to
            // destroy it.
            inbox_.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        }
        got = enet_host_check_events(host_, &event);
    }
}

void RawPeer::send(const Bytes& datagram, bool reliable) {
    ENetPacket* packet = enet_packet_create(datagram.data(), datagram.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // A successful send hands the packet to ENet. On failure it still belongs to the caller and is
    // destroyed here.
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kUnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
    // Sends now; otherwise the datagram would wait for the next service call.
    enet_host_flush(host_);
}

std::optional<Bytes> RawPeer::receive(std::function<bool(const Bytes&)> match, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The inbox is searched before the clock is checked, so a datagram that is already there is
    // found even with a limit of 0 seconds.
    do {
        for (auto it = inbox_.begin(); it != inbox_.end(); ++it)
            if (match(*it)) {
                Bytes found = std::move(*it);
                inbox_.erase(it);
                return found;
            }
        service(5);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

std::optional<Bytes> RawPeer::receiveKind(Kind kind, double seconds) {
    return receive([kind](const Bytes& d) { return peekKind(d) == kind; }, seconds);
}

std::vector<Bytes> RawPeer::drain(double seconds) {
    // Nothing matches, so this collects for the full time and leaves everything in the inbox.
    receive([](const Bytes&) { return false; }, seconds);
    std::vector<Bytes> all(inbox_.begin(), inbox_.end());
    inbox_.clear();
    return all;
}

std::optional<Bytes> RawPeer::join(JoinMode mode, const std::string& name, int maxPlayers) {
    send(Join{.version = kProtocolVersion,
              .mode = mode,
              .maxPlayers = static_cast<std::uint8_t>(maxPlayers),
              .sessionName = name}
             .encode());
    // Datagrams that come before the answer stay in the inbox for later calls.
    return receive([](const Bytes& d) { return peekKind(d) == Kind::Accepted || peekKind(d) == Kind::Refused; });
}

void RawPeer::disconnect() {
    // Only asks for the disconnect; servicing must go on until the event confirms it or 2 s have
    // passed.
    enet_peer_disconnect(peer_, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!disconnected_ && std::chrono::steady_clock::now() < until) service(10);
}

Bytes forwarded(const Bytes& gameMessage, std::uint8_t target) { return Forward{target, gameMessage}.encode(); }

} // namespace testing_support
