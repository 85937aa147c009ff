#pragma once
// A UDP socket on 127.0.0.1 at a port of its own, sending and reading through ENet's socket calls, so
// the datagram layer under test serves it as it serves ENet.
#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct LoopbackSocket {
    ENetSocket fd = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress address{};
    LoopbackSocket() {
        enet_address_set_host_ip(&address, "127.0.0.1");
        enet_socket_bind(fd, &address);
        enet_socket_get_address(fd, &address);
        enet_socket_set_option(fd, ENET_SOCKOPT_NONBLOCK, 1);
    }
    ~LoopbackSocket() { enet_socket_destroy(fd); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int send(const LoopbackSocket& to, std::string bytes) const {
        const ENetBuffer buffer{.data = bytes.data(), .dataLength = bytes.size()};
        return enet_socket_send(fd, &to.address, &buffer, 1);
    }
    // What the socket has now, as ENet reads it in each service call: "" when nothing (and who sent it).
    std::string read(std::uint16_t* sender = nullptr) const {
        std::vector<char> data(ENET_PROTOCOL_MAXIMUM_MTU);
        ENetBuffer buffer{.data = data.data(), .dataLength = data.size()};
        ENetAddress from{};
        const int got = enet_socket_receive(fd, &from, &buffer, 1);
        if (got <= 0) return "";
        if (sender) *sender = from.port;
        return std::string(data.data(), static_cast<std::size_t>(got));
    }
    // What arrives within `ms`, or "".
    std::string receive(enet_uint32 ms = 200, std::uint16_t* sender = nullptr) const {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(fd, &condition, ms) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE)) return "";
        return read(sender);
    }
};

} // namespace testing_support
