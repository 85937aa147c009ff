#include "engine/backend/enet/SocketCalls.h"

#include "engine/backend/enet/HeldAcks.h"

#include <enet/enet.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace net::datagrams {
namespace {

constexpr std::size_t kReceiveBatch = 64;
// Sends go to the kernel once this many wait, so one busy round cannot gather an unbounded amount.
constexpr std::size_t kSendBatch = 256;
// Sent datagrams' buffers are reused, roomy enough for most datagrams with acknowledgements joined in.
constexpr std::size_t kSpareBuffers = 2 * kSendBatch;
constexpr std::size_t kRoomyDatagram = 256;

sockaddr_in toSocketAddress(const ENetAddress& address) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.port);
    out.sin_addr.s_addr = address.host; // ENet keeps the host in network order
    return out;
}

ENetAddress toEnetAddress(const sockaddr_in& address) {
    return {.host = address.sin_addr.s_addr, .port = ntohs(address.sin_port)};
}

// ENet's buffers as the kernel's; a datagram is at most this many pieces.
struct Pieces {
    std::array<iovec, ENET_BUFFER_MAXIMUM> iov;
    std::size_t count = 0;
    Pieces(const ENetBuffer* buffers, std::size_t n) {
        for (; count < n && count < iov.size(); ++count) iov[count] = {buffers[count].data, buffers[count].dataLength};
    }
};

struct ReceiveBatch {
    std::array<std::array<std::uint8_t, ENET_PROTOCOL_MAXIMUM_MTU>, kReceiveBatch> data;
    std::array<sockaddr_in, kReceiveBatch> from;
    std::array<mmsghdr, kReceiveBatch> headers;
    std::array<iovec, kReceiveBatch> iov;
    std::size_t next = 0;
    std::size_t count = 0;
    bool pending() const { return next < count; }
};

struct ManagedSocket {
    ManagedSocket(int fd, Sends how, HeldAcks::Clock::duration ackHold)
        : socket(fd), sends(how), acks(ackHold),
          in(how == Sends::Batched ? std::make_unique<ReceiveBatch>() : nullptr) {}
    int socket;
    Sends sends;
    HeldAcks acks;
    std::vector<Datagram> outgoing;               // in the order ENet sent them
    std::vector<std::vector<std::uint8_t>> spare; // buffers of sent datagrams, for the next ones
    std::vector<mmsghdr> headers;
    std::vector<iovec> iov;
    std::vector<sockaddr_in> to;
    std::unique_ptr<ReceiveBatch> in; // batched sockets only
    ReceiveWatch watch = nullptr;
    void* watchContext = nullptr;
    unsigned long sent = 0;
};

// Managed sockets by descriptor; a descriptor past the table is served as ENet serves it.
constexpr int kManageableSockets = 4096;
std::array<std::atomic<ManagedSocket*>, kManageableSockets> managedSockets{};

ManagedSocket* managed(int socket) {
    if (socket < 0 || socket >= kManageableSockets) return nullptr;
    return managedSockets[static_cast<std::size_t>(socket)].load(std::memory_order_acquire);
}

void sendOutgoing(ManagedSocket& b) {
    const std::size_t count = b.outgoing.size();
    if (count == 0) return;
    b.headers.assign(count, mmsghdr{});
    b.iov.resize(count);
    b.to.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        b.iov[i] = {b.outgoing[i].bytes.data(), b.outgoing[i].bytes.size()};
        b.to[i] = toSocketAddress(b.outgoing[i].to);
        msghdr& header = b.headers[i].msg_hdr;
        header.msg_name = &b.to[i];
        header.msg_namelen = sizeof b.to[i];
        header.msg_iov = &b.iov[i];
        header.msg_iovlen = 1;
    }
    for (std::size_t sent = 0; sent < count;) {
        const int n = sendmmsg(b.socket, b.headers.data() + sent, static_cast<unsigned>(count - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            // The first datagram left could not go (a full buffer, or a destination the kernel refuses): it
            // is lost, as ENet's own send would lose it, and ENet resends what was reliable.
            ++sent;
        }
    }
    b.sent += count;
    for (Datagram& d : b.outgoing)
        if (b.spare.size() < kSpareBuffers) {
            d.bytes.clear();
            b.spare.push_back(std::move(d.bytes));
        }
    if (b.spare.size() > kSpareBuffers) b.spare.resize(kSpareBuffers);
    b.outgoing.clear();
}

// The unbatched calls, with ENet's own results: bytes moved, 0 when the socket would block, -1 on error.
int sendNow(int socket, const ENetAddress* address, const ENetBuffer* buffers, std::size_t count) {
    Pieces pieces(buffers, count);
    sockaddr_in to{};
    msghdr message{};
    if (address) {
        to = toSocketAddress(*address);
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
    }
    message.msg_iov = pieces.iov.data();
    message.msg_iovlen = pieces.count;
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0) return errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(sent);
}

int receiveNow(int socket, ENetAddress* address, ENetBuffer* buffers, std::size_t count) {
    Pieces pieces(buffers, count);
    sockaddr_in from{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = pieces.iov.data();
    message.msg_iovlen = pieces.count;
    const ssize_t got = recvmsg(socket, &message, MSG_NOSIGNAL);
    if (got < 0) return errno == EWOULDBLOCK ? 0 : -1;
    if (message.msg_flags & MSG_TRUNC) return -1;
    if (address) *address = toEnetAddress(from);
    return static_cast<int>(got);
}

int hold(ManagedSocket& b, const ENetAddress& address, const ENetBuffer* buffers, std::size_t count) {
    Datagram datagram{.to = address, .bytes = {}};
    if (!b.spare.empty()) {
        datagram.bytes = std::move(b.spare.back());
        b.spare.pop_back();
    } else {
        datagram.bytes.reserve(kRoomyDatagram);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto* data = static_cast<const std::uint8_t*>(buffers[i].data);
        datagram.bytes.insert(datagram.bytes.end(), data, data + buffers[i].dataLength);
    }
    const auto length = static_cast<int>(datagram.bytes.size());
    b.acks.send(std::move(datagram), HeldAcks::Clock::now(), b.outgoing, &b.spare);
    if (b.sends == Sends::AtOnce || b.outgoing.size() >= kSendBatch) sendOutgoing(b);
    return length;
}

// Refills the batch from the socket: true when it holds a datagram, false when the socket had none;
// -1 in `error` when the socket failed.
bool refill(ManagedSocket& b, int& error) {
    ReceiveBatch& in = *b.in;
    for (std::size_t i = 0; i < kReceiveBatch; ++i) {
        in.iov[i] = {in.data[i].data(), in.data[i].size()};
        in.headers[i] = {};
        in.headers[i].msg_hdr.msg_name = &in.from[i];
        in.headers[i].msg_hdr.msg_namelen = sizeof in.from[i];
        in.headers[i].msg_hdr.msg_iov = &in.iov[i];
        in.headers[i].msg_hdr.msg_iovlen = 1;
    }
    const int got = recvmmsg(b.socket, in.headers.data(), kReceiveBatch, MSG_DONTWAIT, nullptr);
    in.next = 0;
    in.count = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (got < 0 && errno != EWOULDBLOCK && errno != EINTR) error = -1;
    return in.count > 0;
}

int receiveBatched(ManagedSocket& b, ENetAddress* address, ENetBuffer* buffers, std::size_t count) {
    ReceiveBatch& in = *b.in;
    for (;;) {
        int error = 0;
        if (!in.pending() && !refill(b, error)) {
            if (b.watch) b.watch(b.watchContext, true);
            return error;
        }
        const std::size_t i = in.next++;
        const std::size_t length = in.headers[i].msg_len;
        // A datagram larger than any ENet sends is cut short by the kernel: it is dropped, the others kept.
        if ((in.headers[i].msg_hdr.msg_flags & MSG_TRUNC) || count < 1 || length > buffers[0].dataLength) continue;
        std::memcpy(buffers[0].data, in.data[i].data(), length);
        if (address) *address = toEnetAddress(in.from[i]);
        if (b.watch) b.watch(b.watchContext, false);
        return static_cast<int>(length);
    }
}

} // namespace

void manageSocket(int socket, Sends sends, std::chrono::steady_clock::duration ackHold) {
    if (socket < 0 || socket >= kManageableSockets) return;
    unmanageSocket(socket);
    managedSockets[static_cast<std::size_t>(socket)].store(new ManagedSocket(socket, sends, ackHold),
                                                           std::memory_order_release);
}

void unmanageSocket(int socket) {
    if (socket < 0 || socket >= kManageableSockets) return;
    std::unique_ptr<ManagedSocket> b(
        managedSockets[static_cast<std::size_t>(socket)].exchange(nullptr, std::memory_order_acq_rel));
    if (!b) return;
    b->acks.releaseAll(b->outgoing);
    sendOutgoing(*b);
}

void flushSocket(int socket) {
    ManagedSocket* b = managed(socket);
    if (!b) return;
    b->acks.release(HeldAcks::Clock::now(), b->outgoing);
    sendOutgoing(*b);
}

void watchReceives(int socket, ReceiveWatch watch, void* context) {
    if (ManagedSocket* b = managed(socket)) {
        b->watch = watch;
        b->watchContext = context;
    }
}

unsigned long datagramsSent(int socket) {
    const ManagedSocket* b = managed(socket);
    return b ? b->sent : 0;
}

void holdPlayerAcknowledgements(int socket) {
    using namespace std::chrono_literals;
    manageSocket(socket, Sends::AtOnce, 35ms);
}

} // namespace net::datagrams

// ENet's socket calls, supplied here for the whole program.
using net::datagrams::managed;
using net::datagrams::Sends;

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t count) {
    auto* b = managed(socket);
    if (!b || !address) return net::datagrams::sendNow(socket, address, buffers, count);
    return net::datagrams::hold(*b, *address, buffers, count);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t count) {
    auto* b = managed(socket);
    if (b && b->sends == Sends::Batched) return net::datagrams::receiveBatched(*b, address, buffers, count);
    // ENet receives in every service call, so an unbatched socket's due acknowledgements go from here.
    if (b) net::datagrams::flushSocket(socket);
    return net::datagrams::receiveNow(socket, address, buffers, count);
}

int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout) {
    if (auto* b = managed(socket)) {
        // ENet waits only when it has nothing left to do, so nothing more will come to ride with.
        b->acks.releaseAll(b->outgoing);
        net::datagrams::sendOutgoing(*b);
        if ((*condition & ENET_SOCKET_WAIT_RECEIVE) && b->in && b->in->pending()) {
            *condition = ENET_SOCKET_WAIT_RECEIVE;
            return 0;
        }
    }
    pollfd watched{.fd = socket, .events = 0, .revents = 0};
    if (*condition & ENET_SOCKET_WAIT_SEND) watched.events |= POLLOUT;
    if (*condition & ENET_SOCKET_WAIT_RECEIVE) watched.events |= POLLIN;
    const int ready = poll(&watched, 1, static_cast<int>(timeout));
    if (ready < 0) {
        if (errno == EINTR && (*condition & ENET_SOCKET_WAIT_INTERRUPT)) {
            *condition = ENET_SOCKET_WAIT_INTERRUPT;
            return 0;
        }
        return -1;
    }
    *condition = ENET_SOCKET_WAIT_NONE;
    if (watched.revents & POLLOUT) *condition |= ENET_SOCKET_WAIT_SEND;
    if (watched.revents & POLLIN) *condition |= ENET_SOCKET_WAIT_RECEIVE;
    return 0;
}
