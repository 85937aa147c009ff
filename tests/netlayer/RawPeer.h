#pragma once
// A bare ENet connection to quorzy-sessiond for tests that speak the wire format byte by byte, including
// what no well-behaved peer would send.
#include "engine/net/wire/Bytes.h"
#include "engine/net/wire/SessionMessages.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace testing_support {

class RawPeer {
public:
    RawPeer(std::uint16_t port);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return connected_; }
    bool disconnected() const { return disconnected_; }
    void send(const net::wire::Bytes& datagram, bool reliable = true);
    // Services the connection for up to `seconds`; returns the first datagram `match` accepts.
    std::optional<net::wire::Bytes> receive(std::function<bool(const net::wire::Bytes&)> match, double seconds = 3);
    std::optional<net::wire::Bytes> receiveKind(net::wire::Kind kind, double seconds = 3);
    // Everything received within `seconds`.
    std::vector<net::wire::Bytes> drain(double seconds);
    // Joins and returns the answer (Accepted or Refused), if one came.
    std::optional<net::wire::Bytes> join(net::wire::JoinMode mode, const std::string& name, int maxPlayers);
    void disconnect();

private:
    void service(int timeoutMs);
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool disconnected_ = false;
    std::deque<net::wire::Bytes> inbox_;
};

// The session message wrapped around a game message, as the server relays it.
net::wire::Bytes forwarded(const net::wire::Bytes& gameMessage, std::uint8_t target = net::wire::kAllPeers);

} // namespace testing_support
