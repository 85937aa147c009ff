/*
 * Wraps libsodium's password hashing around one configured cost. New hashes use that cost, while
 * verify takes cost and salt from the stored string itself.
 */
#include "server/backend/PasswordHasher.h"

#include <sodium.h>

namespace quorzy::backend {

PasswordHasher::PasswordHasher(Cost cost) : cost_(cost) {
    // Made with the configured cost, so checking against it takes as long as checking a real hash
    // of that cost.
    auto decoy = hash("decoy password for unknown accounts");
    if (decoy) decoyHash_ = *decoy;
}

Result<std::string> PasswordHasher::hash(std::string_view password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.passes, cost_.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return Error{"password hashing ran out of memory"};
    return std::string(out);
}

bool PasswordHasher::verify(const std::string& storedHash, std::string_view password) const {
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::needsRehash(const std::string& storedHash) const {
    // libsodium answers 1 for another cost and -1 for a string it cannot read; both count as
    // needing a new hash.
    return crypto_pwhash_str_needs_rehash(storedHash.c_str(), cost_.passes, cost_.memoryBytes) != 0;
}

void PasswordHasher::verifyNothing(std::string_view password) const { (void)verify(decoyHash_, password); }

bool PasswordHasher::belowProductionFloor() const {
    return cost_.passes < kProductionFloor.passes || cost_.memoryBytes < kProductionFloor.memoryBytes;
}

} // namespace quorzy::backend
