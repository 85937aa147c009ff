#include "server/backend/LoginBackoff.h"

#include <algorithm>
#include <vector>

namespace quorzy::backend {

namespace {

constexpr std::int64_t kProvenForMs = 30LL * 24 * 3'600'000;
// Bounds the memory of proven addresses; past it the oldest half is forgotten.
constexpr std::size_t kMaxProven = 100'000;

std::string pairKey(std::string_view account, std::string_view address) {
    std::string key(account);
    key += '\0';
    key += address;
    return key;
}

} // namespace

LoginBackoff::LoginBackoff(FailureCounter::Policy perAccount, FailureCounter::Policy perAddress, Clock clock)
    : clock_(clock), pairs_(perAccount, clock), accounts_(perAccount, clock), addresses_(perAddress, clock) {}

bool LoginBackoff::proven(const std::string& pair, std::int64_t now) {
    std::lock_guard lock(provenMutex_);
    const auto it = provenAtMs_.find(pair);
    return it != provenAtMs_.end() && now - it->second < kProvenForMs;
}

std::int64_t LoginBackoff::waitMs(std::string_view account, std::string_view address) {
    const std::string pair = pairKey(account, address);
    std::int64_t wait = std::max(pairs_.waitMs(pair), addresses_.waitMs(address));
    if (const auto lastHere = pairs_.lastFailureMs(pair); lastHere && !proven(pair, clock_()))
        wait = std::max(wait, accounts_.waitCountedFromMs(account, *lastHere));
    return wait;
}

void LoginBackoff::failed(std::string_view account, std::string_view address) {
    pairs_.recordFailure(pairKey(account, address));
    accounts_.recordFailure(account);
    addresses_.recordFailure(address);
}

void LoginBackoff::succeeded(std::string_view account, std::string_view address) {
    const std::string pair = pairKey(account, address);
    pairs_.clear(pair);
    const std::int64_t now = clock_();
    std::lock_guard lock(provenMutex_);
    if (provenAtMs_.size() >= kMaxProven) {
        std::vector<std::int64_t> times;
        times.reserve(provenAtMs_.size());
        for (const auto& [key, at] : provenAtMs_)
            times.push_back(at);
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                         times.end());
        const std::int64_t median = times[times.size() / 2];
        std::erase_if(provenAtMs_, [&](const auto& item) {
            return item.second <= median || now - item.second >= kProvenForMs;
        });
    }
    provenAtMs_[pair] = now;
}

} // namespace quorzy::backend
