#pragma once
// Argon2id password hashes in libsodium's self-describing string form (algorithm, cost and salt included), so
// a change of cost applies to new hashes while old ones still verify.

#include "server/backend/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorzy::backend {

class PasswordHasher {
public:
    struct Cost {
        std::uint64_t passes;
        std::size_t memoryBytes;
    };

    // The floor below which a cost is only fit for tests.
    static constexpr Cost kProductionFloor{2, 19u * 1024 * 1024};

    explicit PasswordHasher(Cost cost);

    Result<std::string> hash(std::string_view password) const;
    bool verify(const std::string& storedHash, std::string_view password) const;
    // True when the stored hash was made with another cost and should be replaced after a good login.
    bool needsRehash(const std::string& storedHash) const;
    // Spends the time of a verification without an account, so a login for an unknown e-mail takes as long
    // as one with a wrong password.
    void verifyNothing(std::string_view password) const;

    bool belowProductionFloor() const;

private:
    Cost cost_;
    std::string decoyHash_;
};

} // namespace quorzy::backend
