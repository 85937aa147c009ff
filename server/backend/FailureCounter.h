#pragma once
// Counts failed attempts per key and turns them into a growing wait before the next attempt. The wait is
// capped and forgotten after a quiet spell, so a stranger can slow an account down but never lock it.

#include "server/backend/Clock.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorzy::backend {

class FailureCounter {
public:
    struct Policy {
        int freeFailures;            // failures allowed before any wait
        std::int64_t baseDelayMs;    // wait after the first failure beyond the free ones; doubles with each more
        std::int64_t maxDelayMs;     // cap of the wait
        std::int64_t forgetAfterMs;  // quiet time after which the key starts afresh
    };

    FailureCounter(Policy policy, Clock clock);

    // Milliseconds the key must still wait before its next attempt; 0 when it may go ahead.
    std::int64_t waitMs(std::string_view key);
    // The wait the key's failures have earned, counted from sinceMs instead of from its own last failure.
    std::int64_t waitCountedFromMs(std::string_view key, std::int64_t sinceMs);
    // When the key last failed; nullopt when it has no failures it still remembers.
    std::optional<std::int64_t> lastFailureMs(std::string_view key);
    void recordFailure(std::string_view key);
    void clear(std::string_view key);

private:
    struct Entry {
        int failures = 0;
        std::int64_t lastFailureMs = 0;
        std::int64_t nextAllowedMs = 0;
    };

    void pruneIfDue(std::int64_t now);
    // The key's entry unless it is missing or forgotten (then erased); call with the mutex held.
    Entry* live(std::string_view key, std::int64_t now);

    Policy policy_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t insertsSincePrune_ = 0;
};

} // namespace quorzy::backend
