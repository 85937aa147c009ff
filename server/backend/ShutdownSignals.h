#pragma once
// Turns SIGINT and SIGTERM into a call of a stop function on a thread of its own, so the stop runs outside
// any signal handler.

#include <atomic>
#include <functional>
#include <pthread.h>
#include <thread>

namespace quorzy::backend {

class ShutdownSignals {
public:
    // Blocks the two signals in the calling thread and in every thread started after it; call it first.
    ShutdownSignals();
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Calls onSignal once when either signal arrives.
    void watch(std::function<void()> onSignal);

private:
    std::thread watcher_;
    std::atomic<bool> closing_{false};
};

} // namespace quorzy::backend
