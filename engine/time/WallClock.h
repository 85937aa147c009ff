#pragma once
// The local wall clock: the current date and time of the device, for things that follow the calendar
// (the daily missions). Frame time never comes from here (see Time.h). Tests and headless runs install a
// FixedWallClock so they can pick, and move, the day.
#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct CalendarDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    auto operator<=>(const CalendarDate&) const = default;
};

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~WallClock() = default;
    virtual TimePoint now() = 0;
};

class SystemWallClock final : public WallClock {
public:
    TimePoint now() override { return std::chrono::system_clock::now(); }
};

// Shows the time it was given until told another.
class FixedWallClock final : public WallClock {
public:
    explicit FixedWallClock(TimePoint at) : at_(at) {}
    TimePoint now() override { return at_; }
    void set(TimePoint at) { at_ = at; }

private:
    TimePoint at_;
};

// The local calendar date of a moment.
CalendarDate localDate(WallClock::TimePoint at);
// The moment of that local date and time of day.
WallClock::TimePoint localTime(CalendarDate date, int hour = 12, int minute = 0, int second = 0);

// The text form of a local date and time: "YYYY-MM-DD HH:MM:SS".
std::string formatLocalDateTime(WallClock::TimePoint at);
// The date of a text in that form; nothing when the text is not one.
std::optional<CalendarDate> parseLocalDateTime(std::string_view text);
// A date written "YYYY-MM-DD"; nothing when the text is not one.
std::optional<CalendarDate> parseCalendarDate(std::string_view text);

} // namespace engine
