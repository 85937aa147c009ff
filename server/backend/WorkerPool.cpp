/*
 * Runs posted tasks on a fixed set of threads that share one queue, one mutex and one condition
 * variable. A task leaves the queue either through work(), which runs it, or through close(),
 * which cancels it.
 */
#include "server/backend/WorkerPool.h"

namespace quorzy::backend {

WorkerPool::WorkerPool(int threads, std::size_t maxQueued) : maxQueued_(maxQueued) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::tryPost(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= maxQueued_) return false;
        queue_.push_back(std::move(task));
    }
    // Workers and waitIdle() wait on the same condition, so waking just one thread could pick the
    // wrong kind.
    changed_.notify_all();
    return true;
}

void WorkerPool::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::close() {
    std::deque<Task> cancelled;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelled.swap(queue_);
    }
    changed_.notify_all();
    // Called without the lock, so a cancel callback may itself call the pool.
    for (Task& task : cancelled)
        if (task.cancel) task.cancel();
}

void WorkerPool::stop() {
    close();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Empty here means stopping: close() emptied the queue and tryPost() adds nothing
        // afterwards.
        if (queue_.empty()) return;
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        task.run();
        lock.lock();
        --running_;
        changed_.notify_all();
    }
}

} // namespace quorzy::backend
