/*
 * Checks DurationText against a table of format number, duration and expected text. Each row
 * becomes one run of the same parameterised test, so a new case needs only a new row. Many rows
 * sit at or next to a unit boundary, such as 58999 and 59000 ms.
 */
#include "common/TimeFormatUtilities.h"

#include <gtest/gtest.h>

using kesp::ui::common::TimeFormatUtilities;

namespace {

struct DurationRow {
    // 0 to 3 choose the natural, approximate, timecode and seconds forms; 4 and -1 are there to
    // expect an empty text.
    int format;
    quint64 milliseconds;
    const char* text;
};

// googletest finds this overload by argument-dependent lookup and uses it to show the row in a
// failure; without it the struct would be printed as raw bytes.
void PrintTo(const DurationRow& row, std::ostream* os)
{
    *os << "format " << row.format << ", " << row.milliseconds << " ms";
}

// The unsigned 64-bit type carries through the products: 40 days are 3456000000 ms, more than a
// signed 32-bit int holds.
constexpr quint64 kSecond = 1000;
constexpr quint64 kMinute = 60 * kSecond;
constexpr quint64 kHour = 60 * kMinute;
constexpr quint64 kDay = 24 * kHour;

class DurationText : public ::testing::TestWithParam<DurationRow> { };

TEST_P(DurationText, Formats)
{
    const DurationRow& row = GetParam();
    // Converting to std::string compares contents, not pointers. In the approximate format 58999
    // ms is 58 whole seconds, plus 1 gives 59 and no full minute, hence the empty text; 59000 ms
    // gives 60 and "1 minute", and 119 seconds gives 120 and "2 minutes".
    EXPECT_EQ(TimeFormatUtilities::DurationText(row.format, row.milliseconds).toStdString(), row.text);
}

// Without a translator the plural forms read "(s)" with the number in place of %n.
INSTANTIATE_TEST_SUITE_P(Table, DurationText,
                         ::testing::Values(
                             // Natural: the largest unit and the next one below it when that is not zero.
                             DurationRow{0, 0, "0 second(s)"}, DurationRow{0, 999, "0 second(s)"},
                             DurationRow{0, 59 * kSecond, "59 second(s)"}, DurationRow{0, kMinute, "1 minute(s)"},
                             DurationRow{0, 2 * kMinute + 7 * kSecond, "2 minute(s) and 7 second(s)"},
                             DurationRow{0, kHour + 2 * kMinute + 3 * kSecond, "1 hour(s) and 2 minute(s)"},
                             DurationRow{0, 2 * kHour + 3 * kSecond, "2 hour(s)"}, DurationRow{0, kDay, "1 day(s)"},
                             DurationRow{0, kDay + 5 * kHour + 59 * kMinute, "1 day(s) and 5 hour(s)"},
                             DurationRow{0, 2 * kDay + 3 * kMinute, "2 day(s)"}, DurationRow{0, 40 * kDay, "40 day(s)"},
                             // Approximate: one unit from years down to minutes, counted on seconds + 1.
                             DurationRow{1, 0, ""}, DurationRow{1, 58999, ""}, DurationRow{1, 59000, "1 minute"},
                             DurationRow{1, 119 * kSecond, "2 minutes"}, DurationRow{1, kHour - kSecond, "1 hour"},
                             DurationRow{1, 5 * kHour + 30 * kMinute, "5 hours"}, DurationRow{1, kDay, "1 day"},
                             DurationRow{1, 6 * kDay, "6 days"}, DurationRow{1, 7 * kDay, "1 week"},
                             DurationRow{1, 21 * kDay, "3 weeks"}, DurationRow{1, 30 * kDay, "1 month"},
                             DurationRow{1, 364 * kDay, "12 months"}, DurationRow{1, 365 * kDay, "1 year"},
                             DurationRow{1, 3 * 365 * kDay + 40 * kDay, "3 years"},
                             // Timecode: days:hours:minutes:seconds, two digits at least.
                             DurationRow{2, 0, "00:00:00:00"},
                             DurationRow{2, kHour + 5 * kMinute + 9 * kSecond + 999, "00:01:05:09"},
                             DurationRow{2, kDay, "01:00:00:00"}, DurationRow{2, 40 * kDay, "40:00:00:00"},
                             DurationRow{2, 123 * kDay + 23 * kHour + 59 * kMinute + 59 * kSecond, "123:23:59:59"},
                             // Seconds: whole seconds.
                             DurationRow{3, 0, "0 second(s)"}, DurationRow{3, 1999, "1 second(s)"},
                             DurationRow{3, kHour + 1, "3600 second(s)"},
                             // Unknown formats.
                             DurationRow{4, kHour, ""}, DurationRow{-1, kHour, ""}));

} // namespace
