#pragma once
// Slows password guessing down both per account and per client address. Every check of a password (login,
// logging out everywhere) goes through it.

#include "server/backend/FailureCounter.h"

#include <cstdint>
#include <string_view>

namespace quorzy::backend {

class LoginBackoff {
public:
    LoginBackoff(FailureCounter::Policy perAccount, FailureCounter::Policy perAddress, Clock clock);

    // Milliseconds before the next attempt for this account from this address may be checked.
    std::int64_t waitMs(std::string_view account, std::string_view address);
    void failed(std::string_view account, std::string_view address);
    // A good password clears the account's count; the address keeps its own, so one known account cannot be
    // used to reset the count of an address that guesses at others.
    void succeeded(std::string_view account);

private:
    FailureCounter accounts_;
    FailureCounter addresses_;
};

} // namespace quorzy::backend
