#pragma once
// Hands mail to its sink on a thread of its own, so a slow mail server never holds up a request and a reply
// takes as long whether a mail was sent or not. Mail still queued when the queue is destroyed is sent first.

#include "server/backend/MailSink.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quorzy::backend {

class MailQueue {
public:
    explicit MailQueue(std::unique_ptr<MailSink> sink);
    ~MailQueue();
    MailQueue(const MailQueue&) = delete;
    MailQueue& operator=(const MailQueue&) = delete;

    void post(Mail mail);
    // Blocks until every mail posted so far has been handed to the sink.
    void flush();

private:
    void run();

    std::unique_ptr<MailSink> sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Mail> pending_;
    bool sending_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace quorzy::backend
