/*
 * Accepts connections on the first event loop, spreads them over one loop per thread and ends them
 * within a bounded time. listen() binds the socket before a server object exists, and run() then
 * blocks in the loops. stop() only posts to the first loop, where beginStop() closes the acceptor,
 * tells the live connections and lets checkStopped() poll until they are gone or the grace time is
 * up. mutex_ guards the connection list, since connections on different threads add and remove
 * themselves.
 */
#include "server/backend/HttpServer.h"

#include "server/backend/HttpConnection.h"
#include "server/backend/HttpServerCore.h"
#include "server/backend/Log.h"

#include <boost/asio/post.hpp>

#include <thread>

namespace quorzy::backend {

namespace {

// Requests waiting for a slow thread, per slow thread; beyond, they are answered 503 at once.
constexpr std::size_t kSlowQueuePerThread = 32;
constexpr auto kStopGrace = std::chrono::milliseconds(1500);
constexpr auto kStopPoll = std::chrono::milliseconds(20);

std::vector<std::unique_ptr<net::io_context>> makeLoops(int count) {
    std::vector<std::unique_ptr<net::io_context>> loops;
    // The hint 1 tells Asio that a single thread runs this loop.
    for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<net::io_context>(1));
    return loops;
}

} // namespace

// io refers to the first loop, so limits.threads must be at least 1. The slow queue grows with its
// threads: 4 of them allow 32 * 4 = 128 waiting requests.
HttpServer::Core::Core(Limits limits, Handlers handlers)
    : limits(limits), handlers(std::move(handlers)), loops(makeLoops(limits.threads)), io(*loops.front()), acceptor(io),
      stopTimer(io), slowWork(limits.slowThreads, kSlowQueuePerThread * static_cast<std::size_t>(limits.slowThreads)) {
    for (auto& loop : loops) {
        // Without a guard, run() would return at once on a loop that has no connection yet.
        keepRunning.push_back(net::make_work_guard(*loop));
        logs.push_back(std::make_unique<LogBatch>(*loop));
    }
}

void HttpServer::Core::accept() {
    // Takes the loops in turn: with three, connections go to 0, 1, 2, 0 and so on.
    const std::size_t loop = nextLoop_++ % loops.size();
    acceptor.async_accept(*loops[loop], [this, loop](beast::error_code error, HttpConnection::Socket socket) {
        if (error == net::error::operation_aborted || stopping) return;
        if (error) {
            // Out of descriptors, for instance: try again shortly instead of spinning.
            logLine("accept failed: " + error.message());
            // The handler holds the timer, which would otherwise be destroyed, and so cancelled,
            // on leaving this block.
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
            auto connection = std::make_shared<HttpConnection>(std::move(socket), *this, *logs[loop]);
            // This handler runs on the accepting loop, so the start is posted to the loop the
            // connection belongs to.
            net::post(connection->executor(), [connection] { connection->start(); });
        }
        accept();
    });
}

void HttpServer::Core::add(HttpConnection* connection, std::weak_ptr<HttpConnection> handle) {
    std::lock_guard lock(mutex_);
    connections_.emplace(connection, std::move(handle));
}

void HttpServer::Core::remove(HttpConnection* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(connection);
}

void HttpServer::Core::beginStop() {
    // Later calls end here; stop() can be called several times, and the destructor calls it too.
    if (stopping.exchange(true)) return;
    beast::error_code ignored;
    acceptor.close(ignored);
    slowWork.close();
    // Strong handles are collected under the lock and released outside it: dropping the last one
    // runs the destructor, whose remove() takes the same mutex.
    std::vector<std::shared_ptr<HttpConnection>> live;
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
        // Stopping the loops also ends run() while connections are still open; their pending
        // handlers are not run.
        for (auto& loop : loops) loop->stop();
        return;
    }
    stopTimer.expires_after(kStopPoll);
    stopTimer.async_wait([this, giveUp](beast::error_code) { checkStopped(giveUp); });
}

HttpServer::HttpServer(std::unique_ptr<Core> core) : core_(std::move(core)) {}

// run() must have returned by now, as its threads use the core that is freed here.
HttpServer::~HttpServer() {
    stop();
    core_->slowWork.stop();
}

Result<std::unique_ptr<HttpServer>> HttpServer::listen(const std::string& host, int port, Limits limits,
                                                       Handlers handlers) {
    auto core = std::make_unique<Core>(limits, std::move(handlers));
    beast::error_code error;
    tcp::resolver resolver(core->io);
    const auto endpoints =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || endpoints.empty()) return Error{"cannot resolve the listen address " + host + ": " + error.message()};
    const tcp::endpoint endpoint = *endpoints.begin();
    tcp::acceptor& acceptor = core->acceptor;
    acceptor.open(endpoint.protocol(), error);
    // Takes effect only when set before bind.
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
        return Error{"cannot listen on " + host + ":" + std::to_string(port) + " (" + error.message() +
                     "; in use, or not an address of this machine)"};
    // Read back from the socket because port 0 lets the system choose one.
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
    const auto serveLoop = [&core](std::size_t i) {
        core.loops[i]->run();
        // Lines still batched when the loop ends are written here.
        core.logs[i]->flush();
    };
    for (std::size_t i = 1; i < core.loops.size(); ++i) helpers.emplace_back(serveLoop, i);
    // The calling thread serves loop 0 itself, so four loops need three helpers.
    serveLoop(0);
    for (std::thread& helper : helpers) helper.join();
    core.slowWork.stop();
    core.running = false;
}

void HttpServer::stop() {
    // Returns before anything has stopped. Posted ahead of run(), it waits in the queue until the
    // loop runs.
    net::post(core_->io, [core = core_.get()] { core->beginStop(); });
}

bool HttpServer::running() const { return core_->running; }

} // namespace quorzy::backend
