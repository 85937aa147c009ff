#pragma once
// The inside of HttpServer, shared with its connections: the limits and handlers, one event loop per thread
// with its batch of log lines, the acceptor, the slow threads and the set of open connections.

#include "server/backend/HttpServer.h"
#include "server/backend/LogBatch.h"
#include "server/backend/WorkerPool.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quorzy::backend {

class HttpConnection;

namespace net = boost::asio;
using tcp = net::ip::tcp;

class HttpServer::Core {
    // First, so that it outlives the event loop, whose destruction ends the connections still held by it.
    std::mutex mutex_;
    std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> connections_;

public:
    Core(Limits limits, Handlers handlers);

    void accept();
    void beginStop();
    void checkStopped(std::chrono::steady_clock::time_point giveUp);
    void add(HttpConnection* connection, std::weak_ptr<HttpConnection> handle);
    void remove(HttpConnection* connection);

    const Limits limits;
    const Handlers handlers;
    // One event loop per thread, each owning its connections: no loop is shared, so no thread ever has to
    // wake another one to hand over a ready socket.
    std::vector<std::unique_ptr<net::io_context>> loops;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    std::vector<std::unique_ptr<LogBatch>> logs; // logs[i] belongs to loops[i]
    net::io_context& io;                         // the first loop: it accepts and times the stop
    tcp::acceptor acceptor;
    net::steady_timer stopTimer;
    WorkerPool slowWork;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};

private:
    std::size_t nextLoop_ = 0; // touched by the accepting loop only
};

} // namespace quorzy::backend
