// The text forms of the wall clock: a local date and time written and read back, and what is no date.
#include "engine/time/WallClock.h"

#include <gtest/gtest.h>

namespace {

using engine::CalendarDate;

TEST(WallClock, ALocalDateAndTimeReadsBackAsItsCalendarDate) {
    const CalendarDate days[] = {{2030, 3, 14}, {2032, 2, 29}, {1999, 12, 31}};
    for (const CalendarDate& day : days) {
        // The last second of the day, where a time zone shift in either conversion would most
        // easily show as a different date.
        const auto at = engine::localTime(day, 23, 59, 59);
        SCOPED_TRACE(engine::formatLocalDateTime(at));
        EXPECT_EQ(engine::localDate(at), day);
        EXPECT_EQ(engine::parseLocalDateTime(engine::formatLocalDateTime(at)), day);
    }
}

// Each text breaks one rule of the fixed form: a missing time, a one-digit month, a day or month
// that doesn't exist, hour 24, a trailing space, another field order, a sign in place of a digit.
// 2030 is no leap year, so its 29 February is refused.
TEST(WallClock, TextsThatAreNoDateReadAsNothing) {
    const char* texts[] = {"",
                           "2030-03-14",
                           "2030-3-14 10:00:00",
                           "2030-02-29 10:00:00",
                           "2030-13-01 10:00:00",
                           "2030-03-14 24:00:00",
                           "2030-03-14 10:00:00 ",
                           "14/03/2030 10:00:00",
                           "+030-03-14 10:00:00"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::parseLocalDateTime(text), std::nullopt);
    }
    // The date-only reader is just as strict and refuses a text with a time after it.
    EXPECT_EQ(engine::parseCalendarDate("2030-03-14"), (CalendarDate{2030, 3, 14}));
    EXPECT_EQ(engine::parseCalendarDate("2030-03-14 10:00:00"), std::nullopt);
}

} // namespace
