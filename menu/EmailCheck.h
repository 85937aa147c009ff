#pragma once
// The e-mail shape the account forms accept: letters, digits and . _ % + - before one "@", then letters,
// digits, dots and minus, a dot, and at least two letters; nothing else, not even a blank.
#include <string_view>

namespace quorzy {

bool IsEmailValid(std::string_view email);

} // namespace quorzy
