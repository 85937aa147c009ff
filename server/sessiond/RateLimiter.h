#pragma once
// A token bucket per peer: `rate` messages a second on average, bursts up to `burst`.
namespace quorzy::sessiond {

class RateLimiter {
public:
    RateLimiter(double rate, double burst, double now) : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
    bool allow(double now) {
        tokens_ += (now - last_) * rate_;
        if (tokens_ > burst_) tokens_ = burst_;
        last_ = now;
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }

private:
    double rate_, burst_, tokens_, last_;
};

} // namespace quorzy::sessiond
