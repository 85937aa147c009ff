#pragma once
// The names of the values kept in the protected credential store (never in the preferences file).
#include <string_view>

namespace quorzy::credentials {

inline constexpr std::string_view kToken = "Token";
inline constexpr std::string_view kPassword = "password";

} // namespace quorzy::credentials
