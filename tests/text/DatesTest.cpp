// Date texts: the stamp format, parsing with the reader's partial-match rules, seconds since 1970.
#include "text/Dates.h"

#include "platform/headless/HeadlessSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case shows the stamp layout: fields zero-padded to two digits, milliseconds to three, and
// the year padded to width four with a space, so 987 becomes " 987".
TEST(NowStamp, FormatsTheLocalTimeWithMilliseconds) {
    struct Case {
        platform::LocalTime time;
        std::wstring stamp;
    };
    const std::vector<Case> cases = {
        {{2026, 3, 7, 9, 5, 2, 4}, L"2026-03-07 09:05:02 004"},
        {{1999, 12, 31, 23, 59, 59, 999}, L"1999-12-31 23:59:59 999"},
        {{987, 1, 1, 0, 0, 0, 0}, L" 987-01-01 00:00:00 000"},
    };
    for (const auto& c : cases) {
        // Pinning the headless clock makes NowStamp return exactly the stamp of the case's time.
        platform::headless::SetFixedLocalTime(c.time);
        EXPECT_EQ(NowStamp(), c.stamp);
    }
    // Passing nullopt gives back the real clock so later tests are not left on a fixed time. The
    // live stamp must then read back through ParseDate with a plausible year.
    platform::headless::SetFixedLocalTime(std::nullopt);
    const DateFields live = ParseDate(NowStamp());
    EXPECT_GE(live.year, 2000);
}

// Fields the text never reaches keep the defaults 1970-01-01 01:01:01. Reading stops at the first
// mismatch: in "2024-02-29T13:45:06" the 'T' stands where a space is expected, so the date is kept
// and the time stays 1:1:1.
TEST(ParseDate, ReadsFieldsUntilTheTextStopsMatching) {
    struct Case {
        std::wstring text;
        DateFields fields;
    };
    const std::vector<Case> cases = {
        {L"", {1970, 1, 1, 1, 1, 1}},
        {L"2024-02-29 13:45:06", {2024, 2, 29, 13, 45, 6}},
        {L"2024-02-29 13:45:06 123", {2024, 2, 29, 13, 45, 6}},
        {L"2024-2-9 3:4:5", {2024, 2, 9, 3, 4, 5}},
        {L"2024-02-29", {2024, 2, 29, 1, 1, 1}},
        {L"2024-02-29T13:45:06", {2024, 2, 29, 1, 1, 1}},
        {L"20240229", {2024, 1, 1, 1, 1, 1}},     // the year takes at most four digits
        {L"2024-123-4", {2024, 12, 1, 1, 1, 1}},  // "3" is left over where "-" is expected
        {L"garbage", {1970, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const DateFields d = ParseDate(c.text);
        const DateFields& e = c.fields;
        // Comparing all six fields as one vector reports every field of a failing case in a single
        // message.
        EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.second}),
                  std::vector<int>({e.year, e.month, e.day, e.hour, e.minute, e.second}))
            << ::testing::PrintToString(c.text);
    }
}

// Empty text gives the defaults, 01:01:01 on the first day, which is 3600 + 60 + 1 = 3661.
// 2000-01-01 is 10957 days in, and 10957 × 86400 = 946684800. Adding 59 days and 12 hours gives
// 951825600. The int result reaches 2147483647 one second before the last case, which is expected
// to wrap to the lowest int.
TEST(DateSeconds, KnownInstantsIncludingThe32BitWrap) {
    struct Case {
        std::wstring text;
        int seconds;
    };
    const std::vector<Case> cases = {
        {L"", 3661},
        {L"1970-01-01 00:00:00", 0},
        {L"1969-12-31 23:59:59", -1},
        {L"2000-01-01 00:00:00", 946684800},
        {L"2000-02-29 12:00:00", 951825600},
        {L"2038-01-19 03:14:07", 2147483647},
        {L"2038-01-19 03:14:08", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateSeconds(ParseDate(c.text)), c.seconds) << ::testing::PrintToString(c.text);
}

// The loop ends in 2037, below the 32-bit wrap. The last instant is about 2145942489, so the long
// long expected value always fits the int cast.
TEST(DateSeconds, AgreesWithTheCalendarForEveryDayOf1970To2037) {
    // Counts the days one by one with the Gregorian leap rule, independently of the day-number formula.
    const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long daysSince1970 = 0;
    for (int year = 1970; year <= 2037; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int month = 1; month <= 12; ++month) {
            const int days = monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
            // daysSince1970 advances with each day, so 1970-01-01 is expected at 0 days plus
            // 07:08:09, which is 25689 seconds.
            for (int day = 1; day <= days; ++day, ++daysSince1970) {
                const long long expected = daysSince1970 * 86400 + 7 * 3600 + 8 * 60 + 9;
                DateFields date{year, month, day, 7, 8, 9};
                // ASSERT stops at the first wrong day instead of reporting every one of roughly
                // 24800 days.
                ASSERT_EQ(DateSeconds(date), static_cast<int>(expected)) << year << "-" << month << "-" << day;
            }
        }
    }
}

}  // namespace
