#pragma once
// Random bearer secrets (session tokens, reset links). Only their hashes are stored, so a copy of the
// database lets nobody log in.

#include <string>
#include <string_view>

namespace quorzy::backend {

// 256 random bits from libsodium as 64 lower-case hex digits.
std::string newSecretToken();

// The form a token is stored and looked up in: its BLAKE2b-256 digest in hex.
std::string tokenDigest(std::string_view token);

// True for text shaped like a token; anything else is refused before any lookup.
bool looksLikeSecretToken(std::string_view text);

} // namespace quorzy::backend
