/*
 * Answers HTTP requests on loopback with canned replies and keeps a record of what arrived. Worker
 * threads run the handler while the test thread sets replies and reads the record, so one mutex
 * guards both. Replies should be set before the client sends, because each request picks its reply
 * on arrival. Two smaller helpers provide a port that refuses connections and one that accepts
 * them but never answers.
 */
#include "tests/net/RecordingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace net_test {

namespace {

// Binds a TCP socket to 127.0.0.1 on a free port; returns the socket and stores the port.
int boundSocket(int& port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroing leaves the port at 0, which asks the system to pick a free one; getsockname then
    // reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

} // namespace

RecordingServer::RecordingServer() {
    // A delayed reply occupies its worker while it sleeps, so up to 32 can wait at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_.set_tcp_nodelay(true);
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        CannedReply canned;
        {
            // Released before the sleep, so a slow reply blocks neither other requests nor seen().
            std::lock_guard lock(mutex_);
            std::vector<httplib::MultipartFormData> sections;
            for (const auto& [name, section] : request.files) sections.push_back(section);
            seen_.push_back({request.method, request.target, request.headers, request.body, sections});
            // The target with its query wins over the bare path: "/a?x=1" is tried before "/a",
            // then the default reply.
            auto found = byPath_.find(request.target);
            if (found == byPath_.end()) found = byPath_.find(request.path);
            canned = found == byPath_.end() ? default_ : found->second;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(canned.delayMs));
        response.status = canned.status;
        response.set_content(canned.body, canned.contentType.c_str());
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    // The library listens with a backlog of 5, so bursts of connections would wait for SYN retries;
    // listening again on the same socket raises it.
    int listening = -1;
    server_.set_socket_options([&listening](int socket) { listening = socket; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ::listen(listening, 1024);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingServer::~RecordingServer() {
    // Must precede join, because the thread returns only once listening stops.
    server_.stop();
    thread_.join();
}

std::string RecordingServer::url(const std::string& suffix) const {
    return "http://127.0.0.1:" + std::to_string(port_) + suffix;
}

void RecordingServer::reply(CannedReply canned) {
    std::lock_guard lock(mutex_);
    default_ = std::move(canned);
}

void RecordingServer::replyAt(const std::string& path, CannedReply canned) {
    std::lock_guard lock(mutex_);
    byPath_[path] = std::move(canned);
}

std::vector<SeenRequest> RecordingServer::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

int refusingPort() {
    int port = 0;
    ::close(boundSocket(port));
    return port;
}

SilentListener::SilentListener() {
    // Nothing calls accept, so clients connect through the backlog and then wait.
    socket_ = boundSocket(port_);
    ::listen(socket_, 64);
}

SilentListener::~SilentListener() { ::close(socket_); }

} // namespace net_test
