#pragma once
// The balance line of the menu's characters and policy panels.
#include <string>

namespace quorzy {

inline std::string peanutsLine(int balance) { return "Peanuts: " + std::to_string(balance); }

} // namespace quorzy
