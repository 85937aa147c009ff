/*
 * Makes tokens from 32 random bytes and derives the digest they are looked up by. Both pass
 * through toHex, so both come out as lower-case hex.
 */
#include "server/backend/SecretTokens.h"

#include <sodium.h>

#include <algorithm>

namespace quorzy::backend {

namespace {

constexpr std::size_t kTokenBytes = 32;

std::string toHex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 characters, and pop_back
    // leaves 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

} // namespace

std::string newSecretToken() {
    unsigned char bytes[kTokenBytes];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::string tokenDigest(std::string_view token) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return toHex(digest, sizeof digest);
}

bool looksLikeSecretToken(std::string_view text) {
    // Upper-case digits are refused, since newSecretToken never produces them.
    return text.size() == kTokenBytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace quorzy::backend
