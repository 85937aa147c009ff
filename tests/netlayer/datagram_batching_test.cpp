// ENet's socket calls as quorzy-sessiond supplies them, on real loopback sockets: the batched socket's sends
// wait for the flush (or for a wait on the socket), its receives come one a call in order, and every other
// socket is served at once.
#include "server/sessiond/DatagramBatching.h"
#include "tests/netlayer/LoopbackSocket.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using quorzy::sessiond::batchDatagrams;
using quorzy::sessiond::flushDatagrams;
using namespace std::chrono_literals;

using Socket = testing_support::LoopbackSocket;

class DatagramBatching : public testing::Test {
protected:
    void SetUp() override { batchDatagrams(server.fd, 10s); }
    void TearDown() override { batchDatagrams(-1, {}); }
    Socket server, alice, bob;
};

TEST_F(DatagramBatching, SendsWaitForTheFlushThenAllGoInOrderToTheirAddresses) {
    EXPECT_EQ(server.send(alice, "one"), 3);
    EXPECT_EQ(server.send(bob, "two"), 3);
    EXPECT_EQ(server.send(alice, "three"), 5);
    EXPECT_EQ(alice.receive(50), "");
    flushDatagrams();
    EXPECT_EQ(alice.receive(), "one");
    EXPECT_EQ(alice.receive(), "three");
    EXPECT_EQ(bob.receive(), "two");
    EXPECT_EQ(alice.receive(20), "");
}

TEST_F(DatagramBatching, ReceivesComeOneACallInOrderWithTheirSenderAndOneCutShortIsDropped) {
    // Other sockets are not batched: these go at once.
    ASSERT_EQ(alice.send(server, "first"), 5);
    ASSERT_EQ(bob.send(server, std::string(ENET_PROTOCOL_MAXIMUM_MTU + 1, 'x')), ENET_PROTOCOL_MAXIMUM_MTU + 1);
    ASSERT_EQ(alice.send(server, "last"), 4);
    std::uint16_t sender = 0;
    EXPECT_EQ(server.receive(200, &sender), "first");
    EXPECT_EQ(sender, alice.address.port);
    EXPECT_EQ(server.receive(), "last");
    EXPECT_EQ(server.receive(20), "");
}

TEST_F(DatagramBatching, WaitingOnTheSocketSendsWhatIsHeldAcknowledgementsToo) {
    const std::string acknowledgement{0, 7, ENET_PROTOCOL_COMMAND_ACKNOWLEDGE, 0, 0, 1, 0, 1, 0x12, 0x34};
    server.send(alice, acknowledgement);
    flushDatagrams(); // its ten seconds are not up
    EXPECT_EQ(alice.receive(50), "");
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(server.fd, &condition, 0);
    EXPECT_EQ(alice.receive(), acknowledgement);
}

} // namespace
