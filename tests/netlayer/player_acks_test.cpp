// A player's socket under ENet, on real loopback sockets: its acknowledgement-only datagrams wait to ride
// in its next datagram to the same peer, or go once their time is up when ENet next reads the socket;
// everything else goes at once, and letting the socket go sends what it held.
#include "engine/backend/enet/SocketCalls.h"
#include "tests/netlayer/LoopbackSocket.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace datagrams = net::datagrams;

constexpr auto kHold = 100ms;

using Socket = testing_support::LoopbackSocket;

const std::string kAckCommand{ENET_PROTOCOL_COMMAND_ACKNOWLEDGE, 0, 0, 1, 0, 1, 0x12, 0x34};
const std::string kAck = std::string{0, 7} + kAckCommand;
// A reliable message to the same peer: the header with its sent time, then the command.
const std::string kHeader{static_cast<char>(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME >> 8), 7, 0x01, 0x02};
constexpr auto kReliable = static_cast<char>(static_cast<int>(ENET_PROTOCOL_COMMAND_SEND_RELIABLE) |
                                             static_cast<int>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
const std::string kCommand{kReliable, 0, 0, 2, 0, 2, 'h', 'i'};

class PlayerAcknowledgements : public testing::Test {
protected:
    void SetUp() override { datagrams::manageSocket(player.fd, datagrams::Sends::AtOnce, kHold); }
    void TearDown() override { datagrams::unmanageSocket(player.fd); }
    Socket server, player;
};

TEST_F(PlayerAcknowledgements, RideInTheNextMessageWhichGoesAtOnce) {
    player.send(server, kAck);
    EXPECT_EQ(server.receive(50), "");
    player.send(server, kHeader + kCommand);
    EXPECT_EQ(server.receive(50), kHeader + kAckCommand + kCommand);
    EXPECT_EQ(server.receive(50), "");
}

TEST_F(PlayerAcknowledgements, GoAloneWhenENetReadsTheSocketAfterTheirTime) {
    player.send(server, kAck);
    EXPECT_EQ(player.read(), "");
    EXPECT_EQ(server.receive(50), "");
    std::this_thread::sleep_for(kHold + 20ms);
    EXPECT_EQ(player.read(), "");
    EXPECT_EQ(server.receive(50), kAck);
}

TEST_F(PlayerAcknowledgements, GoWhenTheSocketIsLetGo) {
    player.send(server, kAck);
    datagrams::unmanageSocket(player.fd);
    EXPECT_EQ(server.receive(50), kAck);
}

} // namespace
