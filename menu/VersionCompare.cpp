/*
 * Splits two version texts at their dots and compares the numbers pairwise from the left. The
 * first pair that differs decides, so later parts are not parsed: 1.9.x against 1.8.2 gives 1.
 */
#include "menu/VersionCompare.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace quorzy {

namespace {

// An empty text gives one empty part, and "1..2" gives "1", "" and "2"; part() rejects the empty
// ones.
std::vector<std::string_view> splitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t dot = text.find('.', from);
        parts.push_back(text.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
        if (dot == std::string_view::npos) return parts;
        from = dot + 1;
    }
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::int32_t> part(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early counts as failure too, so "5b" is rejected, as is 2147483648, which
    // overflows.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<int> CompareVersions(std::string_view version1, std::string_view version2) {
    const std::vector<std::string_view> a = splitAtDots(version1), b = splitAtDots(version2);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const std::optional<std::int32_t> x = part(a[i]), y = part(b[i]);
        if (!x || !y) return std::nullopt;
        if (*x < *y) return -1;
        if (*x > *y) return 1;
    }
    return 0;
}

} // namespace quorzy
