#pragma once
// A fixed set of threads for work too slow for the threads that serve connections (password hashing,
// reset mails), behind a bounded queue so that a flood of such requests waits in a known amount of memory.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorzy::backend {

class WorkerPool {
public:
    struct Task {
        std::function<void()> run;
        std::function<void()> cancel; // called instead of run when the pool stops before the task started
    };

    WorkerPool(int threads, std::size_t maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False, without calling anything, when the queue is full or the pool has stopped.
    bool tryPost(Task task);
    // Blocks until every task posted so far has ended.
    void waitIdle();
    // Refuses new tasks and cancels the queued ones; running ones go on.
    void close();
    // close(), then waits for the running tasks.
    void stop();

private:
    void work();

    const std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace quorzy::backend
