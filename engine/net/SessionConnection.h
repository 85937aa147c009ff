#pragma once
// One peer's UDP connection to quorzy-sessiond (ENet underneath, in engine/backend/enet/, the only engine code that
// includes it).
#include "engine/net/wire/Bytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace net {

struct ConnectionEvent {
    enum class Type { Connected, Disconnected, Received } type;
    wire::Bytes data;
};

class SessionConnection {
public:
    SessionConnection();
    ~SessionConnection();
    SessionConnection(const SessionConnection&) = delete;
    SessionConnection& operator=(const SessionConnection&) = delete;

    // Starts connecting; the outcome arrives as an event. A server that stops answering for
    // `timeoutMs` ends the connection. False (with `error`) when the host name does not resolve.
    bool connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error);
    // Appends what has happened since the last poll; never blocks.
    void poll(std::vector<ConnectionEvent>& events);
    void send(wire::ByteView datagram, bool reliable);
    // Puts queued datagrams on the wire now.
    void flush();
    // Says goodbye to the server and drops the connection at once.
    void close();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace net
