#pragma once
// What makes an e-mail address, a user name and a password acceptable, with messages a player can act on.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorzy::backend {

inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::size_t kMinPasswordCharacters = 8;
inline constexpr std::size_t kMaxPasswordBytes = 1024;
inline constexpr std::size_t kMinUsernameCharacters = 3;
inline constexpr std::size_t kMaxUsernameCharacters = 20;

// The same form the game checks before sending: local@domain.tld with a top-level part of two or more letters.
bool isEmailForm(std::string_view email);

// E-mail addresses are compared without regard to letter case.
std::string normalisedEmail(std::string_view email);

// Each returns the problem to show the player, or nothing when the value is acceptable.
std::optional<std::string> emailProblem(std::string_view email);
std::optional<std::string> usernameProblem(std::string_view username);
std::optional<std::string> passwordProblem(std::string_view password);

} // namespace quorzy::backend
