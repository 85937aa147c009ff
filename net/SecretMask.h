#pragma once
// Keeps secrets out of log lines: every occurrence of a known secret, and the string value of any JSON
// member whose name holds "token" or "password" (any letter case), becomes "***".
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorzy {

std::string maskSecrets(std::string_view text, std::initializer_list<std::string_view> knownSecrets = {});

} // namespace quorzy
