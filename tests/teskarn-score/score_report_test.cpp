// teskarn-score's report for literal frame counts: the ratio cut to two decimals, the message
// lines, the JSON and CSV fields, and the spread line.
#include "score_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_checks.h"
#include "teskarn-score/short_run.h"

namespace {

struct Count {
    std::uint32_t frames;
    const char* ratio;
    const char* whole;
};
const Count kCounts[] = {
    {0, "0.00", "0"},    {1, "0.00", "0"},         {2, "0.01", "0"},          {119, "0.99", "0"},
    {120, "1.00", "1"},  {121, "1.00", "1"},       {239, "1.99", "1"},        {240, "2.00", "2"},
    {1199, "9.99", "9"}, {12345, "102.87", "102"}, {100000, "833.33", "833"},
};

TEST(ScoreReport, RatioAndWholePartForLiteralCounts) {
    for (const Count& c : kCounts) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(ratio_text(c.frames), c.ratio);
        PassResult r;
        r.frames = c.frames;
        const std::string json = json_pass(short_run(), 1, 6000, r, PassValidity{});
        EXPECT_NE(
            json.find(std::string(",\"ratio\":\"") + c.ratio + "\",\"whole\":" + c.whole + ","),
            std::string::npos)
            << json;
        // Columns 9 and 10 of the row, after the time and five run fields, pass and pass_ms.
        const std::string row = csv_row(short_run(), 1, 6000, r, PassValidity{});
        EXPECT_NE(
            row.find(",1,6000," + std::to_string(c.frames) + "," + c.ratio + "," + c.whole + ","),
            std::string::npos)
            << row;
    }
}

TEST(ScoreReport, MessageLinesForLiteralCounts) {
    const std::vector<std::string> expected = {
        "測定スコア＝12345",
        "あなたのパソコンは、必要スペックの 102.87倍 の性能です！",
        "",
        "つまり、102個のテスカーンを同時に遊べるかもしれません",
    };
    EXPECT_EQ(score_message_lines(12345), expected);
    EXPECT_EQ(score_message_lines(119)[1],
              "あなたのパソコンは、必要スペックの 0.99倍 の性能です！");
    EXPECT_EQ(score_message_lines(119)[3], "つまり、0個のテスカーンを同時に遊べるかもしれません");
}

TEST(ScoreReport, SpreadOfLiteralCounts) {
    const CountSpread s = spread_of({100, 110, 121});
    EXPECT_EQ(spread_line(s, 3, true),
              "{\"passes\":3,\"mean\":110.3,\"stdev\":10.5,\"min\":100,\"max\":121}");
    EXPECT_EQ(spread_line(s, 3, false),
              "mean 110.3 frames over 3 passes, spread 100-121 (standard deviation 10.5, 9.5 %)");
    EXPECT_EQ(spread_line(spread_of({7}), 1, true),
              "{\"passes\":1,\"mean\":7.0,\"stdev\":0.0,\"min\":7,\"max\":7}");
}

// The closing line of a run: an invalid pass's count (5, far off) is in neither the mean nor the
// spread, and one valid pass among invalid ones makes no line.
TEST(ScoreReport, ClosingLineCountsTheValidPassesOnly) {
    const std::vector<CountedPass> mixed = {{100, true}, {5, false}, {110, true}};
    EXPECT_EQ(closing_line(mixed, false),
              "mean 105.0 frames over 2 passes, spread 100-110 (standard deviation 7.1, 6.7 %)");
    EXPECT_EQ(closing_line(mixed, true),
              "{\"passes\":2,\"mean\":105.0,\"stdev\":7.1,\"min\":100,\"max\":110}");
    EXPECT_EQ(closing_line({{100, true}, {5, false}, {7, false}}, false), "");
    EXPECT_EQ(closing_line({{100, true}}, false), "");
}

// A load the system did not give is null in the pass's object, never a number; a known one,
// 0 % included, is a number.
TEST(ScoreReport, JsonOthersShareIsNullOnlyWhenUnknown) {
    const struct {
        double share;
        const char* member;
    } cases[] = {
        {-1, "\"others_share\":null"},
        {0, "\"others_share\":0.0"},
        {0.815, "\"others_share\":81.5"},
    };
    for (const auto& c : cases) {
        PassValidity v;
        v.others_share = c.share;
        const std::string json = json_pass(short_run(), 1, 6000, PassResult{}, v);
        EXPECT_NE(json.find(c.member), std::string::npos) << json;
        // The CSV's field (after busy, false) is the same number, in the same unit: a percent.
        const std::string row = csv_row(short_run(), 1, 6000, PassResult{}, v);
        const std::string member = c.member;
        const std::string number = member.substr(member.find(':') + 1);
        EXPECT_NE(row.find(",false," + (number == "null" ? std::string() : number) + ","),
                  std::string::npos)
            << row;
    }
}

}  // namespace
