/*
 * Passes each request to the inner client at once and records two times for it: when its reply is
 * due on the caller's clock, and when it was sent on the real one. Polling hands on the replies
 * that are due, blocking while the inner client still works on one. Until then the caller sees a
 * placeholder, even if the real reply has arrived.
 */
#include "engine/platform/FixedLatencyWebClient.h"

#include <thread>

namespace engine {

namespace {
// Game times are sums of frame times; this much rounding still counts as on time.
constexpr double kTimeEpsilon = 1e-9;
constexpr auto kWaitStep = std::chrono::milliseconds(1);
} // namespace

FixedLatencyWebClient::FixedLatencyWebClient(std::unique_ptr<WebClient> inner, std::function<double()> now,
                                             double latencySeconds, std::chrono::milliseconds timeout)
    : inner_(std::move(inner)), now_(std::move(now)), latency_(latencySeconds), timeout_(timeout) {}

WebClient::Id FixedLatencyWebClient::send(HttpRequest request) {
    const Id id = inner_->send(std::move(request));
    Request& sent = requests_[id];
    sent.due = now_() + latency_;
    sent.sent = RealClock::now();
    return id;
}

const HttpReply& FixedLatencyWebClient::reply(Id id) const {
    static const HttpReply onItsWay{};
    const auto found = requests_.find(id);
    if (found == requests_.end()) return inner_->reply(id);
    const Request& request = found->second;
    if (!request.handedOn) return onItsWay;
    // A request that timed out stays failed, even if the inner client finishes it later.
    return request.timedOut ? *request.timedOut : inner_->reply(id);
}

void FixedLatencyWebClient::release(Id id) {
    requests_.erase(id);
    inner_->release(id);
}

void FixedLatencyWebClient::poll() {
    inner_->poll();
    const double now = now_();
    for (auto& [id, request] : requests_) {
        // With a latency of 0.5, a request sent at 1.0 is due at 1.5, and a poll at 1.4999999999
        // still hands it on.
        if (request.handedOn || request.due > now + kTimeEpsilon) continue;
        waitFor(id, request);
        request.handedOn = true;
    }
}

void FixedLatencyWebClient::waitFor(Id id, Request& request) {
    while (inner_->reply(id).outcome == RequestOutcome::InProgress) {
        // Counted from the send, not from the start of this wait, so time-outs of requests sent
        // together overlap instead of adding up.
        if (RealClock::now() - request.sent >= timeout_) {
            HttpReply& failed = request.timedOut.emplace();
            failed.outcome = RequestOutcome::ConnectionError;
            failed.error = "no reply within " + std::to_string(timeout_.count()) + " ms";
            return;
        }
        std::this_thread::sleep_for(kWaitStep);
        inner_->poll();
    }
}

std::size_t FixedLatencyWebClient::pending() const {
    std::size_t count = 0;
    for (const auto& [id, request] : requests_) count += request.handedOn ? 0 : 1;
    return count;
}

} // namespace engine
