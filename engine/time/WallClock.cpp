/*
 * Converts between moments of the system clock and local calendar dates, and between dates and
 * their fixed-width text. Conversions go through the C library's tm, whose years count from 1900
 * and months from 0, hence the offsets on the way in and out. Parsing checks length and separators
 * first, then digits, then ranges, and gives nothing at the first failure.
 */
#include "engine/time/WallClock.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

std::tm toLocal(WallClock::TimePoint at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table. February 2000 has 29 days, but February 1900
// has 28.
int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `digits` decimal digits at `pos`.
std::optional<int> readDigits(std::string_view text, std::size_t pos, std::size_t digits) {
    if (pos + digits > text.size()) return std::nullopt;
    int value = 0;
    const char* first = text.data() + pos;
    auto [end, ec] = std::from_chars(first, first + digits, value);
    // from_chars accepts a minus sign and stops early at a non-digit, so "-5" and "5x" would
    // otherwise pass as two digits.
    if (ec != std::errc{} || end != first + digits || *first == '-' || *first == '+') return std::nullopt;
    return value;
}

bool hasCharAt(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

} // namespace

CalendarDate localDate(WallClock::TimePoint at) {
    const std::tm local = toLocal(at);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

WallClock::TimePoint localTime(CalendarDate date, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string formatLocalDateTime(WallClock::TimePoint at) {
    const std::tm local = toLocal(at);
    char text[80]; // room for any int the fields may hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::optional<CalendarDate> parseCalendarDate(std::string_view text) {
    if (text.size() != 10 || !hasCharAt(text, 4, '-') || !hasCharAt(text, 7, '-')) return std::nullopt;
    const auto year = readDigits(text, 0, 4), month = readDigits(text, 5, 2), day = readDigits(text, 8, 2);
    // The order matters: the month is known to be in range before daysInMonth is called with it.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month))
        return std::nullopt;
    return CalendarDate{*year, *month, *day};
}

std::optional<CalendarDate> parseLocalDateTime(std::string_view text) {
    if (text.size() != 19 || !hasCharAt(text, 10, ' ') || !hasCharAt(text, 13, ':') || !hasCharAt(text, 16, ':'))
        return std::nullopt;
    const auto hour = readDigits(text, 11, 2), minute = readDigits(text, 14, 2), second = readDigits(text, 17, 2);
    // Second 60 is let through, as a leap second can be written that way.
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    // The time of day is only checked, then dropped; the first ten characters must still form a
    // real date.
    return parseCalendarDate(text.substr(0, 10));
}

} // namespace engine
