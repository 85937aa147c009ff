#pragma once
// A plain TCP connection to the server on loopback, for requests no HTTP client library would send:
// endless chunked bodies, header floods, clients that trickle a byte at a time.

#include <cstddef>
#include <functional>
#include <string>

namespace quorzy::backend::test {

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes);
    // Sends `head`, then pieces from `next` until `maxBytes` went out, the server answered or it closed; then
    // returns the status of the reply (0: closed without one).
    int sendUntilAnswered(const std::string& head, const std::function<std::string()>& next, std::size_t maxBytes);
    // The whole reply, read until the server closes or timeoutMs pass without a byte.
    std::string readReply(int timeoutMs);
    // True when the server has closed the connection (waits up to timeoutMs).
    bool closedByServer(int timeoutMs);

private:
    bool readable(int timeoutMs) const;
    int fd_ = -1;
};

// The status code of a raw reply; 0 when there is none.
int statusOf(const std::string& reply);

} // namespace quorzy::backend::test
