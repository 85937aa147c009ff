/*
 * A worker thread takes mails from a locked queue one at a time and calls the sink with the lock
 * released, so post never waits for a delivery. The worker and the callers of flush wait on the
 * same condition variable, hence notify_all throughout.
 */
#include "server/backend/MailQueue.h"

#include "server/backend/Log.h"

namespace quorzy::backend {

MailQueue::MailQueue(std::unique_ptr<MailSink> sink) : sink_(std::move(sink)), worker_([this] { run(); }) {}

MailQueue::~MailQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void MailQueue::post(Mail mail) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(mail));
    }
    changed_.notify_all();
}

void MailQueue::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending_.empty() && !sending_; });
}

void MailQueue::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        // An empty queue gets past the wait only when stopping, so queued mail goes out before the
        // thread ends.
        if (pending_.empty()) return;
        Mail mail = std::move(pending_.front());
        pending_.pop_front();
        // Set before unlocking, or flush would take the empty queue for finished work during the
        // send.
        sending_ = true;
        lock.unlock();
        auto sent = sink_->send(mail);
        // The recipient and the body stay out of the log: the body carries a live reset link.
        if (!sent) logLine("mail not delivered: " + sent.error().message);
        lock.lock();
        sending_ = false;
        changed_.notify_all();
    }
}

} // namespace quorzy::backend
