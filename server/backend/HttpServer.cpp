#include "server/backend/HttpServer.h"

#include "server/backend/BodyDecoding.h"
#include "server/backend/Log.h"
#include "server/backend/RequestLog.h"
#include "server/backend/WorkerPool.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorzy::backend {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Requests waiting for a slow thread, per slow thread; beyond, they are answered 503 at once.
constexpr std::size_t kSlowQueuePerThread = 32;
// After a refusal the client may still be sending; reading a little of it lets the refusal arrive before
// the connection closes (closing with unread data would reset it and lose the reply).
constexpr std::size_t kDrainBytes = 1024 * 1024;
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr auto kStopGrace = std::chrono::milliseconds(1500);
constexpr auto kStopPoll = std::chrono::milliseconds(20);

class Connection;

} // namespace

class HttpServer::Core {
    // First, so that it outlives the event loop, whose destruction ends the connections still held by it.
    std::mutex mutex_;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections_;

public:
    Core(Limits limits, Handlers handlers)
        : limits(limits), handlers(std::move(handlers)), loops(makeLoops(limits.threads)), io(*loops.front()),
          acceptor(io), stopTimer(io),
          slowWork(limits.slowThreads, kSlowQueuePerThread * static_cast<std::size_t>(limits.slowThreads)) {
        for (auto& loop : loops) keepRunning.push_back(net::make_work_guard(*loop));
    }

    // One event loop per thread, each owning its connections: no loop is shared, so no thread ever has to
    // wake another one to hand over a ready socket.
    static std::vector<std::unique_ptr<net::io_context>> makeLoops(int count) {
        std::vector<std::unique_ptr<net::io_context>> loops;
        for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<net::io_context>(1));
        return loops;
    }
    net::io_context& nextLoop() { return *loops[nextLoop_++ % loops.size()]; }

    void accept();
    void beginStop();
    void checkStopped(std::chrono::steady_clock::time_point giveUp);
    void add(Connection* connection, std::weak_ptr<Connection> handle);
    void remove(Connection* connection);

    const Limits limits;
    const Handlers handlers;
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    net::io_context& io; // the first loop: it accepts and times the stop
    tcp::acceptor acceptor;
    net::steady_timer stopTimer;
    WorkerPool slowWork;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};

private:
    std::size_t nextLoop_ = 0; // touched by the accepting loop only
};

namespace {

// One client connection: reads requests one after another, each under the limits, and writes the replies.
// Every member runs on the thread of the connection's event loop.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, HttpServer::Core& core)
        : stream_(std::move(socket)), buffer_(core.limits.headerBytes + core.limits.bodyBytes + 4096), core_(core) {
        beast::error_code ignored;
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        const tcp::endpoint remote = stream_.socket().remote_endpoint(ignored);
        address_ = ignored ? "?" : remote.address().to_string();
    }

    ~Connection() { core_.remove(this); }

    net::any_io_executor executor() { return stream_.get_executor(); }

    void start() {
        core_.add(this, weak_from_this());
        stream_.expires_after(core_.limits.requestTime);
        readHeader();
    }

    // The server is stopping: a connection between requests closes now, one being answered after the reply.
    void stop() {
        stopping_ = true;
        if (phase_ == Phase::Reading || phase_ == Phase::Draining) close();
    }

private:
    enum class Phase { Reading, Handling, Writing, Draining };

    // Waits for the first byte of the next request on a kept-alive connection; the request's own deadline
    // starts with it.
    void awaitRequest() {
        phase_ = Phase::Reading;
        if (buffer_.size() > 0) {
            stream_.expires_after(core_.limits.requestTime);
            return readHeader();
        }
        stream_.expires_after(core_.limits.keepAliveIdle);
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code error, std::size_t n) {
            if (error) return self->close();
            self->buffer_.commit(n);
            self->stream_.expires_after(self->core_.limits.requestTime);
            self->readHeader();
        });
    }

    void readHeader() {
        phase_ = Phase::Reading;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(core_.limits.headerBytes));
        parser_->body_limit(core_.limits.bodyBytes);
        http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->onHeader(error);
        });
    }

    void onHeader(beast::error_code error) {
        if (error) return onReadError(error);
        if (parser_->is_done()) return onRequest();
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            continue_ = {http::status::continue_, 11};
            return http::async_write(stream_, continue_, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return self->close();
                self->readBody();
            });
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->onReadError(error);
            self->onRequest();
        });
    }

    void onReadError(beast::error_code error) {
        if (error == http::error::header_limit || error == http::error::buffer_overflow) return refuse(431);
        if (error == http::error::body_limit) return refuse(413);
        if (error == beast::error::timeout) {
            logLine(sanitizedForLog(address_, 64) + " closed: the request did not arrive whole in time");
            return close();
        }
        // A parse error answers 400; a connection that ended or failed has nobody left to answer.
        if (error.category() == http::make_error_code(http::error::bad_target).category() &&
            error != http::error::end_of_stream && error != http::error::partial_message)
            return refuse(400);
        close();
    }

    HttpRequest headerOnly() const {
        HttpRequest request;
        request.remoteAddress = address_;
        if (!parser_) return request;
        const auto& message = parser_->get();
        request.method = std::string(message.method_string());
        const std::string_view target(message.target().data(), message.target().size());
        request.path = HttpRequest::percentDecoded(target.substr(0, target.find('?')), false);
        return request;
    }

    void onRequest() {
        auto& message = parser_->get();
        HttpRequest request = headerOnly();
        const std::string_view target(message.target().data(), message.target().size());
        if (const auto question = target.find('?'); question != std::string_view::npos)
            request.query = std::string(target.substr(question + 1));
        for (const auto& field : message)
            request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        keepAlive_ = message.keep_alive() && ++served_ < core_.limits.keepAliveRequests &&
                     core_.limits.keepAliveIdle.count() > 0;
        version_ = message.version();
        auto body = decodedBody(request.header("Content-Encoding"), std::move(message.body()), core_.limits.bodyBytes);
        if (!body) return refuse(body.error().status, std::move(request));
        request.body = std::move(*body);
        dispatch(std::move(request));
    }

    void dispatch(HttpRequest request) {
        phase_ = Phase::Handling;
        if (!core_.handlers.isSlow(request)) {
            Reply reply = core_.handlers.handle(request);
            return answer(request, std::move(reply));
        }
        auto shared = std::make_shared<HttpRequest>(std::move(request));
        auto self = shared_from_this();
        const auto deliver = [self, shared](Reply reply) {
            net::post(self->stream_.get_executor(),
                      [self, shared, reply = std::move(reply)]() mutable { self->answer(*shared, std::move(reply)); });
        };
        const bool queued = core_.slowWork.tryPost(
            {[this, shared, deliver] { deliver(core_.handlers.handle(*shared)); },
             [this, shared, deliver] { deliver(core_.handlers.refusal(503, shared->path)); }});
        if (!queued) answer(*shared, core_.handlers.refusal(503, shared->path));
    }

    void refuse(int status, HttpRequest request) {
        keepAlive_ = false;
        answer(request, core_.handlers.refusal(status, request.path));
    }
    void refuse(int status) { refuse(status, headerOnly()); }

    void answer(const HttpRequest& request, Reply reply) {
        logLine(requestLogLine(request, reply));
        phase_ = Phase::Writing;
        if (stopping_) keepAlive_ = false;
        response_ = {};
        response_.version(version_);
        response_.result(static_cast<unsigned>(reply.status));
        response_.set(http::field::content_type, reply.contentType);
        for (const auto& [name, value] : reply.headers) response_.set(name, value);
        response_.body() = std::move(reply.body);
        response_.keep_alive(keepAlive_);
        response_.prepare_payload();
        // A HEAD reply announces the length of the body it leaves out.
        if (request.method == "HEAD") response_.body().clear();
        stream_.expires_after(core_.limits.requestTime);
        http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->close();
            if (self->keepAlive_ && !self->stopping_) return self->awaitRequest();
            self->closeAfterReply();
        });
    }

    // Ends the sending side, then reads (and drops) what the client still sends for a short while, so that
    // it can read the reply before the connection goes.
    void closeAfterReply() {
        phase_ = Phase::Draining;
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kDrainTime);
        drain();
    }

    void drain() {
        if (stopping_ || drained_ >= kDrainBytes) return close();
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code error, std::size_t n) {
            if (error) return self->close();
            self->drained_ += n;
            self->drain();
        });
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::empty_body> continue_;
    http::response<http::string_body> response_;
    HttpServer::Core& core_;
    std::string address_;
    Phase phase_ = Phase::Reading;
    unsigned version_ = 11;
    int served_ = 0;
    bool keepAlive_ = false;
    bool stopping_ = false;
    std::size_t drained_ = 0;
    std::array<char, 16 * 1024> scratch_;
};

} // namespace

void HttpServer::Core::accept() {
    acceptor.async_accept(nextLoop(), [this](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted || stopping) return;
        if (error) {
            // Out of descriptors, for instance: try again shortly instead of spinning.
            logLine("accept failed: " + error.message());
            auto retry = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(50));
            retry->async_wait([this, retry](beast::error_code) { accept(); });
            return;
        }
        bool full = false;
        {
            std::lock_guard lock(mutex_);
            full = connections_.size() >= static_cast<std::size_t>(limits.maxConnections);
        }
        if (full) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            auto connection = std::make_shared<Connection>(std::move(socket), *this);
            net::post(connection->executor(), [connection] { connection->start(); });
        }
        accept();
    });
}

void HttpServer::Core::add(Connection* connection, std::weak_ptr<Connection> handle) {
    std::lock_guard lock(mutex_);
    connections_.emplace(connection, std::move(handle));
}

void HttpServer::Core::remove(Connection* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(connection);
}

void HttpServer::Core::beginStop() {
    if (stopping.exchange(true)) return;
    beast::error_code ignored;
    acceptor.close(ignored);
    slowWork.close();
    std::vector<std::shared_ptr<Connection>> live;
    {
        std::lock_guard lock(mutex_);
        for (auto& [raw, handle] : connections_)
            if (auto connection = handle.lock()) live.push_back(std::move(connection));
    }
    for (auto& connection : live) net::post(connection->executor(), [connection] { connection->stop(); });
    checkStopped(std::chrono::steady_clock::now() + kStopGrace);
}

// Ends the event loop once every connection has closed, or when the grace time is up.
void HttpServer::Core::checkStopped(std::chrono::steady_clock::time_point giveUp) {
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        idle = connections_.empty();
    }
    if (idle || std::chrono::steady_clock::now() >= giveUp) {
        for (auto& loop : loops) loop->stop();
        return;
    }
    stopTimer.expires_after(kStopPoll);
    stopTimer.async_wait([this, giveUp](beast::error_code) { checkStopped(giveUp); });
}

HttpServer::HttpServer(std::unique_ptr<Core> core) : core_(std::move(core)) {}

HttpServer::~HttpServer() {
    stop();
    core_->slowWork.stop();
}

Result<std::unique_ptr<HttpServer>> HttpServer::listen(const std::string& host, int port, Limits limits,
                                                       Handlers handlers) {
    auto core = std::make_unique<Core>(limits, std::move(handlers));
    beast::error_code error;
    tcp::resolver resolver(core->io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || endpoints.empty()) return Error{"cannot resolve the listen address " + host + ": " + error.message()};
    const tcp::endpoint endpoint = *endpoints.begin();
    tcp::acceptor& acceptor = core->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
        return Error{"cannot listen on " + host + ":" + std::to_string(port) + " (" + error.message() +
                     "; in use, or not an address of this machine)"};
    core->port = acceptor.local_endpoint().port();
    return std::unique_ptr<HttpServer>(new HttpServer(std::move(core)));
}

int HttpServer::port() const { return core_->port; }

void HttpServer::run() {
    Core& core = *core_;
    if (core.stopping) return;
    core.accept();
    core.running = true;
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < core.loops.size(); ++i) helpers.emplace_back([&core, i] { core.loops[i]->run(); });
    core.loops.front()->run();
    for (std::thread& helper : helpers) helper.join();
    core.slowWork.stop();
    core.running = false;
}

void HttpServer::stop() {
    net::post(core_->io, [core = core_.get()] { core->beginStop(); });
}

bool HttpServer::running() const { return core_->running; }

} // namespace quorzy::backend
