#pragma once
// The UDP side of quorzy-sessiond: one ENet host, serviced on the calling thread. Each datagram is
// checked (size, kind, rate) before the room table sees it; anything refused is dropped with a log line.
#include "server/sessiond/RoomTable.h"
#include "server/sessiond/SessionConfig.h"

#include <atomic>
#include <memory>
#include <string>

namespace quorzy::sessiond {

class SessionServer {
public:
    explicit SessionServer(SessionConfig config);
    ~SessionServer();
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    // Binds the socket; false with `error` set when it cannot.
    bool open(std::string& error);
    std::uint16_t port() const;
    // Serves until `stop` is set, then ends every room and says goodbye to every peer.
    void run(const std::atomic<bool>& stop);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace quorzy::sessiond
