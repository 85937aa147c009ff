// A player's socket under ENet, on real loopback sockets: its acknowledgement-only datagrams wait to ride
// in its next datagram to the same peer, or go once their time is up when ENet next reads the socket;
// everything else goes at once, and letting the socket go sends what it held.
#include "engine/backend/enet/SocketCalls.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace datagrams = net::datagrams;

constexpr auto kHold = 100ms;

struct Socket {
    ENetSocket fd = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress address{};
    Socket() {
        enet_address_set_host_ip(&address, "127.0.0.1");
        enet_socket_bind(fd, &address);
        enet_socket_get_address(fd, &address);
        enet_socket_set_option(fd, ENET_SOCKOPT_NONBLOCK, 1);
    }
    ~Socket() { enet_socket_destroy(fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void send(const Socket& to, std::string bytes) const {
        const ENetBuffer buffer{.data = bytes.data(), .dataLength = bytes.size()};
        ASSERT_EQ(enet_socket_send(fd, &to.address, &buffer, 1), static_cast<int>(bytes.size()));
    }
    // What the socket has now, as ENet reads it in each service call: "" when nothing.
    std::string read() const {
        std::vector<char> data(ENET_PROTOCOL_MAXIMUM_MTU);
        ENetBuffer buffer{.data = data.data(), .dataLength = data.size()};
        const int got = enet_socket_receive(fd, nullptr, &buffer, 1);
        return got > 0 ? std::string(data.data(), static_cast<std::size_t>(got)) : "";
    }
    // What arrives within a moment.
    std::string arrival() const {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(fd, &condition, 50) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE)) return "";
        return read();
    }
};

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
    EXPECT_EQ(server.arrival(), "");
    player.send(server, kHeader + kCommand);
    EXPECT_EQ(server.arrival(), kHeader + kAckCommand + kCommand);
    EXPECT_EQ(server.arrival(), "");
}

TEST_F(PlayerAcknowledgements, GoAloneWhenENetReadsTheSocketAfterTheirTime) {
    player.send(server, kAck);
    EXPECT_EQ(player.read(), "");
    EXPECT_EQ(server.arrival(), "");
    std::this_thread::sleep_for(kHold + 20ms);
    EXPECT_EQ(player.read(), "");
    EXPECT_EQ(server.arrival(), kAck);
}

TEST_F(PlayerAcknowledgements, GoWhenTheSocketIsLetGo) {
    player.send(server, kAck);
    datagrams::unmanageSocket(player.fd);
    EXPECT_EQ(server.arrival(), kAck);
}

} // namespace
