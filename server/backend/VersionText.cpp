/*
 * Checks a version string part by part, splitting at the dots and parsing each part as a 32-bit
 * number.
 */
#include "server/backend/VersionText.h"

#include <charconv>
#include <cstdint>

namespace quorzy::backend {

bool isVersionText(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars takes a minus sign and stops at the first non-digit, hence the extra tests:
        // "1..2", "1.-2", "1.8x" and "2147483648" all fail.
        if (part.empty() || part.front() == '-' || ec != std::errc{} || end != part.data() + part.size()) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

} // namespace quorzy::backend
