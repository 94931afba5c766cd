// When a result was measured, as every JSON object, CSV row and page says it: local time and its
// offset from UTC, for literal moments on both sides of UTC and across a year's end.
#include "app/result_date.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::tm moment(int year, int month, int day, int hour, int minute, int second, int yday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_yday = yday;
    return t;
}

TEST(ResultDate, LocalTimeWithItsOffset) {
    const struct {
        std::tm local, utc;
        const char* text;
    } cases[] = {
        {moment(2026, 12, 14, 14, 2, 7, 347), moment(2026, 12, 14, 5, 2, 7, 347),
         "2026-12-14T14:02:07+09:00"},
        {moment(2026, 12, 14, 5, 2, 7, 347), moment(2026, 12, 14, 5, 2, 7, 347),
         "2026-12-14T05:02:07+00:00"},
        // Half an hour west, the day before.
        {moment(2026, 12, 13, 23, 32, 0, 346), moment(2026, 12, 14, 5, 2, 0, 347),
         "2026-12-13T23:32:00-05:30"},
        // A new year east of UTC, the old one west of it.
        {moment(2027, 1, 1, 1, 0, 0, 0), moment(2026, 12, 31, 16, 0, 0, 364),
         "2027-01-01T01:00:00+09:00"},
        {moment(2026, 12, 31, 20, 0, 0, 364), moment(2027, 1, 1, 1, 0, 0, 0),
         "2026-12-31T20:00:00-05:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iso8601_text(c.local, utc_offset_minutes(c.local, c.utc)), c.text);
}

TEST(ResultDate, NowIsWrittenAlike) {
    EXPECT_TRUE(std::regex_match(
        now_iso8601(),
        std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}")))
        << now_iso8601();
}

}  // namespace
