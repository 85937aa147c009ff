/*
 * Drives one loopback TCP socket by hand, so that a test decides which bytes go out and when. The
 * constructor connects or leaves fd_ at -1, and reads first wait in poll, so a silent server costs
 * a timeout and not a hang. statusOf picks the code out of the text readReply gathered.
 */
#include "tests/server/RawConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorzy::backend::test {

RawConnection::RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::readable(int timeoutMs) const {
    // poll reports a hang-up or an error too, so true means that recv has something to say,
    // perhaps only the end of the stream.
    pollfd waiting{fd_, POLLIN, 0};
    return ::poll(&waiting, 1, timeoutMs) > 0;
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int RawConnection::sendUntilAnswered(const std::string& head, const std::function<std::string()>& next,
                                     std::size_t maxBytes) {
    std::size_t total = head.size();
    bool open = send(head);
    while (open && total < maxBytes && !readable(0)) {
        const std::string piece = next();
        total += piece.size();
        open = send(piece);
    }
    // Read even after a failed send: the server may have answered before it closed.
    return statusOf(readReply(2000));
}

std::string RawConnection::readReply(int timeoutMs) {
    std::string reply;
    char buffer[16 * 1024];
    while (readable(timeoutMs)) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

bool RawConnection::closedByServer(int timeoutMs) {
    char byte;
    return readable(timeoutMs) && ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
}

int statusOf(const std::string& reply) {
    // In "HTTP/1.1 200" the code takes characters 9 to 11, hence the minimum of 12.
    if (!reply.starts_with("HTTP/1.") || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

} // namespace quorzy::backend::test
