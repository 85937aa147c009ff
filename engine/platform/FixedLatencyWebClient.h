#pragma once
// A web client that hands each reply of another client on at a fixed latency after its request, on a
// clock the caller gives (the game's own time in headless runs), so that a run against a real backend
// plays the same every time. A reply that arrives early waits for its time; one that is late is waited
// for in real time, for at most the request's time-out after it was sent, and then fails as a time-out.
#include "engine/platform/WebClient.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace engine {

class FixedLatencyWebClient final : public WebClient {
public:
    FixedLatencyWebClient(std::unique_ptr<WebClient> inner, std::function<double()> now, double latencySeconds,
                          std::chrono::milliseconds timeout);

    bool networkReachable(const std::string& url) override { return inner_->networkReachable(url); }
    Id send(HttpRequest request) override;
    const HttpReply& reply(Id id) const override;
    void release(Id id) override;
    void poll() override;

    // Requests sent whose reply has not been handed on yet.
    std::size_t pending() const;

private:
    using RealClock = std::chrono::steady_clock;
    struct Request {
        double due = 0;
        RealClock::time_point sent;
        bool handedOn = false;
        std::optional<HttpReply> timedOut; // set when the inner client had no answer within the time-out
    };
    // Blocks until the inner client has finished `id` or its time-out has passed.
    void waitFor(Id id, Request& request);

    std::unique_ptr<WebClient> inner_;
    std::function<double()> now_;
    double latency_;
    std::chrono::milliseconds timeout_;
    std::map<Id, Request> requests_;
};

} // namespace engine
