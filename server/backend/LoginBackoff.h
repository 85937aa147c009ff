#pragma once
// Slows password guessing down without ever locking the owner out. Every check of a password (login,
// logging out everywhere) goes through it. Three counts decide the wait before a check:
// - the address's own failures on this account: an attacker pays for its guesses, nobody else does;
// - the address's failures on any account, against one address guessing at many accounts;
// - every failure on the account, against guesses spread over many addresses. It only slows addresses
//   that have not proven themselves on the account (given its right password before), and it counts from
//   the address's own last failure there, so someone else's guesses never keep an address waiting.
// Counts and proofs live in the store, shared by every instance.

#include "server/backend/FailureCounter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorzy::backend {

class LoginBackoff {
public:
    // perAccount governs both the per-address count on an account and the account's own count.
    LoginBackoff(Storage& storage, FailureCounter::Policy perAccount, FailureCounter::Policy perAddress, Clock clock);

    // Milliseconds before the next attempt for this account from this address may be checked.
    Result<std::int64_t> waitMs(std::string_view account, std::string_view address);
    Result<Done> failed(std::string_view account, std::string_view address);
    // The right password: clears this address's count on the account and proves the address for it. The
    // address's count over all accounts stays, so one known account cannot reset the count of an address
    // that guesses at others.
    Result<Done> succeeded(std::string_view account, std::string_view address);

private:
    Storage& storage_;
    Clock clock_;
    FailureCounter pairs_;
    FailureCounter accounts_;
    FailureCounter addresses_;
};

} // namespace quorzy::backend
