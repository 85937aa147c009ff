#include "server/backend/FailureCounter.h"

#include <algorithm>

namespace quorzy::backend {

namespace {
constexpr std::size_t kPruneEvery = 1024;
}

FailureCounter::FailureCounter(Policy policy, Clock clock) : policy_(policy), clock_(std::move(clock)) {}

FailureCounter::Entry* FailureCounter::live(std::string_view key, std::int64_t now) {
    const auto it = entries_.find(std::string(key));
    if (it == entries_.end()) return nullptr;
    if (now - it->second.lastFailureMs >= policy_.forgetAfterMs) {
        entries_.erase(it);
        return nullptr;
    }
    return &it->second;
}

std::int64_t FailureCounter::waitMs(std::string_view key) {
    const std::int64_t now = clock_();
    std::lock_guard lock(mutex_);
    const Entry* entry = live(key, now);
    return entry ? std::max<std::int64_t>(0, entry->nextAllowedMs - now) : 0;
}

std::int64_t FailureCounter::waitCountedFromMs(std::string_view key, std::int64_t sinceMs) {
    const std::int64_t now = clock_();
    std::lock_guard lock(mutex_);
    const Entry* entry = live(key, now);
    if (!entry) return 0;
    const std::int64_t earned = entry->nextAllowedMs - entry->lastFailureMs;
    return std::max<std::int64_t>(0, sinceMs + earned - now);
}

std::optional<std::int64_t> FailureCounter::lastFailureMs(std::string_view key) {
    const std::int64_t now = clock_();
    std::lock_guard lock(mutex_);
    const Entry* entry = live(key, now);
    if (!entry) return std::nullopt;
    return entry->lastFailureMs;
}

void FailureCounter::recordFailure(std::string_view key) {
    const std::int64_t now = clock_();
    std::lock_guard lock(mutex_);
    auto [it, inserted] = entries_.try_emplace(std::string(key));
    Entry& entry = it->second;
    if (!inserted && now - entry.lastFailureMs >= policy_.forgetAfterMs) entry = Entry{};
    ++entry.failures;
    entry.lastFailureMs = now;
    const int beyondFree = entry.failures - policy_.freeFailures;
    std::int64_t delay = 0;
    if (beyondFree > 0) {
        delay = policy_.baseDelayMs;
        for (int i = 1; i < beyondFree && delay < policy_.maxDelayMs; ++i) delay *= 2;
        delay = std::min(delay, policy_.maxDelayMs);
    }
    entry.nextAllowedMs = now + delay;
    if (inserted && ++insertsSincePrune_ >= kPruneEvery) pruneIfDue(now);
}

void FailureCounter::clear(std::string_view key) {
    std::lock_guard lock(mutex_);
    entries_.erase(std::string(key));
}

// Keeps memory bounded when many keys fail once and never come back.
void FailureCounter::pruneIfDue(std::int64_t now) {
    insertsSincePrune_ = 0;
    std::erase_if(entries_, [&](const auto& item) { return now - item.second.lastFailureMs >= policy_.forgetAfterMs; });
}

} // namespace quorzy::backend
