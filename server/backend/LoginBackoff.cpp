#include "server/backend/LoginBackoff.h"

#include <algorithm>

namespace quorzy::backend {

LoginBackoff::LoginBackoff(FailureCounter::Policy perAccount, FailureCounter::Policy perAddress, Clock clock)
    : accounts_(perAccount, clock), addresses_(perAddress, clock) {}

std::int64_t LoginBackoff::waitMs(std::string_view account, std::string_view address) {
    return std::max(accounts_.waitMs(account), addresses_.waitMs(address));
}

void LoginBackoff::failed(std::string_view account, std::string_view address) {
    accounts_.recordFailure(account);
    addresses_.recordFailure(address);
}

void LoginBackoff::succeeded(std::string_view account) { accounts_.clear(account); }

} // namespace quorzy::backend
