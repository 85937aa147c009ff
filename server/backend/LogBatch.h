#pragma once
// The log lines of one event loop, written together: under load, one write for hundreds of requests instead
// of one each. A line waits at most kLogBatchDelay, and whatever is left is written when the loop's thread
// calls flush() after its loop ended. Only the loop's own thread may use it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace quorzy::backend {

inline constexpr auto kLogBatchDelay = std::chrono::milliseconds(20);

class LogBatch {
public:
    explicit LogBatch(boost::asio::io_context& loop) : timer_(loop) {}
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

    // Stamps the line with the time now; it reaches the log within kLogBatchDelay.
    void add(std::string_view line);
    void flush();

private:
    boost::asio::steady_timer timer_;
    std::string pending_;
    bool timerSet_ = false;
};

} // namespace quorzy::backend
