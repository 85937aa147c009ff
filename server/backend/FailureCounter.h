#pragma once
// Counts failed attempts per key and turns them into a growing wait before the next attempt. The wait is
// capped and forgotten after a quiet spell, so a stranger can slow an account down but never lock it. The
// counts live in the store, so every instance of the server sees the failures made at any other.

#include "server/backend/Clock.h"
#include "server/backend/Result.h"
#include "server/backend/Storage.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorzy::backend {

class FailureCounter {
public:
    struct Policy {
        int freeFailures;           // failures allowed before any wait
        std::int64_t baseDelayMs;   // wait after the first failure beyond the free ones; doubles with each more
        std::int64_t maxDelayMs;    // cap of the wait
        std::int64_t forgetAfterMs; // quiet time after which the key starts afresh
    };

    // `kind` keeps the keys of different counters apart in the shared table.
    FailureCounter(Storage& storage, std::string kind, Policy policy, Clock clock);

    // Milliseconds the key must still wait before its next attempt; 0 when it may go ahead.
    Result<std::int64_t> waitMs(std::string_view key);
    // The wait the key's failures have earned, counted from sinceMs instead of from its own last failure.
    Result<std::int64_t> waitCountedFromMs(std::string_view key, std::int64_t sinceMs);
    // When the key last failed; nullopt when it has no failures it still remembers.
    Result<std::optional<std::int64_t>> lastFailureMs(std::string_view key);
    Result<Done> recordFailure(std::string_view key);
    Result<Done> clear(std::string_view key);

private:
    std::string storedKey(std::string_view key) const;
    std::int64_t earnedDelayMs(int failures) const;

    Storage& storage_;
    std::string kind_;
    Policy policy_;
    Clock clock_;
    std::atomic<unsigned> recordsSincePrune_{0};
};

} // namespace quorzy::backend
