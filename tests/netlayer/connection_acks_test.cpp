// The game's connection holds its acknowledgements: against a real ENet host on loopback, the
// acknowledgement of a reliable message it receives rides in the next message it sends, so the host gets
// one datagram for both.
#include "engine/net/SessionConnection.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using net::ConnectionEvent;

struct Server {
    ENetHost* host = nullptr;
    ENetPeer* player = nullptr;
    Server() {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        host = enet_host_create(&address, 1, 2, 0, 0);
    }
    ~Server() {
        if (host) enet_host_destroy(host);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves the host once; what the player sent, or "" when it sent no message.
    std::string serve() {
        ENetEvent event;
        if (enet_host_service(host, &event, 1) <= 0) return "";
        if (event.type == ENET_EVENT_TYPE_CONNECT) player = event.peer;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return "";
        std::string got(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
        enet_packet_destroy(event.packet);
        return got;
    }
};

// Polls until an event of `type` comes, serving the host between polls.
bool pollFor(net::SessionConnection& connection, Server& server, ConnectionEvent::Type type) {
    std::vector<ConnectionEvent> events;
    for (const auto until = Clock::now() + 2s; Clock::now() < until;) {
        connection.poll(events);
        for (const ConnectionEvent& event : events)
            if (event.type == type) return true;
        events.clear();
        server.serve();
    }
    return false;
}

TEST(ConnectionAcknowledgements, RideInThePlayersNextMessage) {
    Server server;
    ASSERT_NE(server.host, nullptr);
    net::SessionConnection connection;
    std::string error;
    ASSERT_TRUE(connection.connect("127.0.0.1", server.host->address.port, 2000, error)) << error;
    ASSERT_TRUE(pollFor(connection, server, ConnectionEvent::Type::Connected));
    // Whatever the handshake left held goes once its time is up.
    for (const auto until = Clock::now() + 100ms; Clock::now() < until || !server.player;) {
        std::vector<ConnectionEvent> events;
        connection.poll(events);
        server.serve();
    }

    const auto before = server.host->totalReceivedPackets;
    const std::string hello = "hello";
    enet_peer_send(server.player, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(server.host);
    ASSERT_TRUE(pollFor(connection, server, ConnectionEvent::Type::Received));
    const std::string reply = "reply";
    connection.send(net::wire::ByteView(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()), true);
    connection.flush();

    std::string got;
    for (const auto until = Clock::now() + 2s; got.empty() && Clock::now() < until;) got = server.serve();
    EXPECT_EQ(got, reply);
    EXPECT_EQ(server.host->totalReceivedPackets - before, 1u);
    EXPECT_TRUE(enet_list_empty(&server.player->sentReliableCommands)) << "the reply did not acknowledge hello";
}

} // namespace
