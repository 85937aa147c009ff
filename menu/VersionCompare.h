#pragma once
// Dotted version texts compared part by part as numbers.
#include <optional>
#include <string_view>

namespace quorzy {

// -1, 0 or 1 as `version1` is older, the same or newer than `version2`, over the parts both have (1.8 and
// 1.8.5 compare equal). Empty when a part compared is not a 32-bit decimal integer (blanks around it and a
// sign are allowed), so no verdict can be made.
std::optional<int> CompareVersions(std::string_view version1, std::string_view version2);

} // namespace quorzy
