// The server's lean ENet service on real ENet hosts over loopback, in this process: it delivers what
// arrives and what the events send as a full service does, gives the host back with all its peer slots,
// and still finds a peer that stopped answering.
#include "server/sessiond/DatagramBatching.h"
#include "server/sessiond/LeanService.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using quorzy::sessiond::batchDatagrams;
using quorzy::sessiond::flushDatagrams;
using quorzy::sessiond::LeanService;
using namespace std::chrono_literals;

constexpr std::size_t kSlots = 64;

class LeanServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(enet_initialize(), 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        server = enet_host_create(&address, kSlots, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        ASSERT_TRUE(server && client);
        batchDatagrams(server->socket, 0ms);
        lean.emplace(server);
        address.port = server->address.port;
        toServer = enet_host_connect(client, &address, 1, 0);
        ASSERT_TRUE(serveUntil([&] { return toClient && toServer->state == ENET_PEER_STATE_CONNECTED; }));
    }
    void TearDown() override {
        batchDatagrams(-1, {});
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }

    // Serves both hosts as the server and a player do, the server only leanly, until `done` or 5 s.
    bool serveUntil(const std::function<bool()>& done, bool clientAnswers = true) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            ENetEvent event;
            for (int got = lean->service(&event); got > 0; got = enet_host_check_events(server, &event)) {
                EXPECT_EQ(server->peerCount, kSlots);
                onServer(event);
            }
            EXPECT_EQ(server->peerCount, kSlots);
            enet_host_flush(server);
            flushDatagrams();
            while (clientAnswers && enet_host_service(client, &event, 1) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ++clientReceived;
                    enet_packet_destroy(event.packet);
                }
        }
        return true;
    }

    // Answers each message: the answers go out in the flush after the events, as relays do.
    void onServer(const ENetEvent& event) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
        ++serverReceived;
        enet_peer_send(event.peer, 0, event.packet);
    }

    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    std::optional<LeanService> lean;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;
    int serverReceived = 0;
    int clientReceived = 0;
    bool disconnected = false;
};

TEST_F(LeanServiceTest, DeliversEveryMessageAndEveryAnswer) {
    constexpr int kMessages = 300;
    for (int i = 0; i < kMessages; ++i) {
        const std::uint32_t n = static_cast<std::uint32_t>(i);
        enet_peer_send(toServer, 0, enet_packet_create(&n, sizeof n, ENET_PACKET_FLAG_RELIABLE));
        if (i % 50 == 49) enet_host_flush(client);
    }
    EXPECT_TRUE(serveUntil([&] { return clientReceived == kMessages; }));
    EXPECT_EQ(serverReceived, kMessages);
}

TEST_F(LeanServiceTest, APeerThatStopsAnsweringTimesOut) {
    enet_peer_timeout(toClient, 32, 300, 600);
    const std::uint8_t byte = 1;
    enet_peer_send(toClient, 0, enet_packet_create(&byte, 1, ENET_PACKET_FLAG_RELIABLE));
    EXPECT_TRUE(serveUntil([&] { return disconnected; }, false));
}

} // namespace
