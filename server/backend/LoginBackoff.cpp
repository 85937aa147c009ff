/*
 * Turns failure counts into a wait before a password check and feeds the outcome of the check back
 * into them. A caller asks waitMs first, checks the password, then reports to failed or succeeded.
 * The pair of account and address is the key both for the address's own count and, digested, for
 * its proof.
 */
#include "server/backend/LoginBackoff.h"

#include "server/backend/SecretTokens.h"

#include <algorithm>

namespace quorzy::backend {

namespace {

// This is 2,592,000,000 ms, more than a 32-bit integer holds, hence the LL.
constexpr std::int64_t kProvenForMs = 30LL * 24 * 3'600'000;

// The account's length first, so that no two (account, address) pairs give the same key.
std::string pairKey(std::string_view account, std::string_view address) {
    // Account "ab" with address "c" gives "2:abc", while "a" with "bc" gives "1:abc".
    std::string key = std::to_string(account.size());
    key += ':';
    key += account;
    key += address;
    return key;
}

std::string provenKey(const std::string& pair) { return tokenDigest("proven\n" + pair); }

} // namespace

LoginBackoff::LoginBackoff(Storage& storage, FailureCounter::Policy perAccount, FailureCounter::Policy perAddress,
                           Clock clock)
    : storage_(storage), clock_(clock), pairs_(storage, "pair", perAccount, clock),
      accounts_(storage, "account", perAccount, clock), addresses_(storage, "address", perAddress, clock) {}

Result<std::int64_t> LoginBackoff::waitMs(std::string_view account, std::string_view address) {
    const std::string pair = pairKey(account, address);
    QUORZY_TRY(pairWait, pairs_.waitMs(pair));
    QUORZY_TRY(addressWait, addresses_.waitMs(address));
    std::int64_t wait = std::max(*pairWait, *addressWait);
    QUORZY_TRY(lastHere, pairs_.lastFailureMs(pair));
    // An address with no failure on record here skips the account-wide count, however many guesses
    // others have made.
    if (!*lastHere) return wait;
    QUORZY_TRY(proven, storage_.isProven(provenKey(pair), clock_()));
    if (*proven) return wait;
    QUORZY_TRY(accountWait, accounts_.waitCountedFromMs(account, **lastHere));
    return std::max(wait, *accountWait);
}

Result<Done> LoginBackoff::failed(std::string_view account, std::string_view address) {
    QUORZY_TRY(pair, pairs_.recordFailure(pairKey(account, address)));
    QUORZY_TRY(onAccount, accounts_.recordFailure(account));
    return addresses_.recordFailure(address);
}

Result<Done> LoginBackoff::succeeded(std::string_view account, std::string_view address) {
    const std::string pair = pairKey(account, address);
    QUORZY_TRY(cleared, pairs_.clear(pair));
    // Each success starts the 30 days again from now.
    return storage_.markProven(provenKey(pair), clock_() + kProvenForMs);
}

} // namespace quorzy::backend
