#include "server/backend/FailureCounter.h"

#include "server/backend/SecretTokens.h"

#include <algorithm>

namespace quorzy::backend {

namespace {
constexpr unsigned kPruneEvery = 1024;
}

FailureCounter::FailureCounter(Storage& storage, std::string kind, Policy policy, Clock clock)
    : storage_(storage), kind_(std::move(kind)), policy_(policy), clock_(std::move(clock)) {}

// Keys hold e-mails and addresses: stored only as digests, of a fixed size whatever the input.
std::string FailureCounter::storedKey(std::string_view key) const {
    std::string text = kind_;
    text += '\n';
    text += key;
    return tokenDigest(text);
}

std::int64_t FailureCounter::earnedDelayMs(int failures) const {
    const int beyondFree = failures - policy_.freeFailures;
    if (beyondFree <= 0) return 0;
    std::int64_t delay = policy_.baseDelayMs;
    for (int i = 1; i < beyondFree && delay < policy_.maxDelayMs; ++i) delay *= 2;
    return std::min(delay, policy_.maxDelayMs);
}

Result<std::int64_t> FailureCounter::waitMs(std::string_view key) {
    const std::int64_t now = clock_();
    QUORZY_TRY(record, storage_.failureRecord(storedKey(key), now));
    // Free failures earn no wait, also when another instance's clock stamped the last one a little ahead.
    if (!*record || earnedDelayMs((*record)->failures) == 0) return std::int64_t{0};
    return std::max<std::int64_t>(0, (*record)->lastFailureMs + earnedDelayMs((*record)->failures) - now);
}

Result<std::int64_t> FailureCounter::waitCountedFromMs(std::string_view key, std::int64_t sinceMs) {
    const std::int64_t now = clock_();
    QUORZY_TRY(record, storage_.failureRecord(storedKey(key), now));
    if (!*record) return std::int64_t{0};
    return std::max<std::int64_t>(0, sinceMs + earnedDelayMs((*record)->failures) - now);
}

Result<std::optional<std::int64_t>> FailureCounter::lastFailureMs(std::string_view key) {
    QUORZY_TRY(record, storage_.failureRecord(storedKey(key), clock_()));
    if (!*record) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>((*record)->lastFailureMs);
}

Result<Done> FailureCounter::recordFailure(std::string_view key) {
    const std::int64_t now = clock_();
    QUORZY_TRY(added, storage_.addFailure(storedKey(key), now, now + policy_.forgetAfterMs));
    // Keeps the table bounded when many keys fail once and never come back.
    if (++recordsSincePrune_ % kPruneEvery == 0) return storage_.pruneCounters(now);
    return Done{};
}

Result<Done> FailureCounter::clear(std::string_view key) { return storage_.clearFailures(storedKey(key)); }

} // namespace quorzy::backend
