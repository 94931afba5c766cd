// teskarn-score's HTML pages for literal frame times: nearest-rank percentiles, a pass cut into
// buckets of time, axis ticks, the log count axis, the stall marks, the description and the
// passes' checks, escaping, and the comparison page.
#include "results/page_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "results/chart_figures.h"
#include "results/svg_charts.h"
#include "results_output.h"
#include "score_report.h"
#include "support/platform.h"

namespace {

using namespace results;

// Counts every start position, moving on by one character after each match, so overlapping matches
// count separately: "aa" in "aaa" counts 2.
std::size_t occurrences(const std::string& page, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
        ++n;
    return n;
}

// Each check streams the fragment it looked for, so a failure names the missing or unwanted text.
#define EXPECT_HAS(page, text) EXPECT_NE((page).find(text), std::string::npos) << (text)
#define EXPECT_LACKS(page, text) EXPECT_EQ((page).find(text), std::string::npos) << (text)

// A value list, a rank in thousandths, and the value the nearest-rank percentile must give.
struct PercentileCase {
    std::vector<std::uint32_t> values;
    unsigned permille;
    std::uint32_t expected;
};

// Returns n down to 1. For n = 0 the loop never runs and the vector is empty.
std::vector<std::uint32_t> one_to(std::uint32_t n) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = n; i >= 1; --i) v.push_back(i);  // reversed: the order must not matter
    return v;
}

// The expectations fit rank ceil(n × permille / 1000), at least 1, taken in sorted order. For ten
// values at 110 ‰ the rank is ceil(1.1) = 2, which gives 2. At 0 ‰ the rank is still 1, which
// gives 1. No values gives 0.
TEST(ReportPercentile, NearestRankOfLiteralTimes) {
    const std::vector<std::uint32_t> ten = {7, 3, 9, 1, 5, 10, 2, 8, 4, 6};
    const PercentileCase cases[] = {
        {ten, 500, 5},
        {ten, 900, 9},
        {ten, 990, 10},
        {ten, 999, 10},
        {ten, 1000, 10},
        {ten, 10, 1},
        {ten, 0, 1},
        {ten, 110, 2},
        {one_to(20), 500, 10},
        {one_to(20), 950, 19},
        {one_to(100), 500, 50},
        {one_to(100), 990, 99},
        {one_to(100), 999, 100},
        {one_to(200), 990, 198},
        {one_to(300), 999, 300},
        {one_to(300), 990, 297},
        {one_to(1000), 999, 999},
        {one_to(2000), 999, 1998},
        {one_to(2000), 990, 1980},
        {{42}, 999, 42},
        {{30, 10, 20}, 330, 10},
        {{30, 10, 20}, 340, 20},
        {{5, 5, 5, 1}, 250, 1},
        {{5, 5, 5, 1}, 500, 5},
        {{}, 500, 0},
    };
    for (const PercentileCase& c : cases) {
        // One EXPECT serves every case, so the trace labels a failure with the case's size and
        // rank.
        SCOPED_TRACE(::testing::Message() << c.values.size() << " values, " << c.permille << " ‰");
        EXPECT_EQ(permille_ns(c.values, c.permille), c.expected);
    }
    // percentile_ns takes whole percent: 99 % of 200 values is rank 198.
    EXPECT_EQ(percentile_ns(one_to(200), 99), 198u);
    EXPECT_EQ(percentile_ns(one_to(20), 90), 18u);
}

// Frame times are in nanoseconds: these are the ns in a microsecond and in a millisecond.
constexpr std::uint32_t kUs = 1000;
constexpr std::uint32_t kMs = 1000000;

TEST(ReportTimeline, FramesFallInTheBucketWhereTheyStart) {
    // 48 ms in four buckets of 12 ms. The first holds 201 frames: 197 of 50 us, then 300, 400,
    // 500 and 950 us (ending at exactly 12 ms); a frame of 24 ms starts the second bucket and
    // covers the third; four frames of 4, 4, 2 and 2 ms fill the last.
    std::vector<std::uint32_t> frames(197, 50 * kUs);
    // These four take the first bucket to exactly 12 ms: 197 × 50 us = 9850 us, and 300 + 400 +
    // 500 + 950 = 2150 us.
    for (const std::uint32_t us : {300u, 400u, 500u, 950u}) frames.push_back(us * kUs);
    // Starts exactly on the 12 ms border, so it counts in the second bucket, not the first.
    frames.push_back(24 * kMs);
    for (const std::uint32_t ms : {4u, 4u, 2u, 2u}) frames.push_back(ms * kMs);
    // Four buckets, with 3 ms as the limit for over_top: the 24 ms frame and the two 4 ms frames
    // are the only ones above it.
    const FrameTimeline t = frame_timeline(frames, 4, 3 * kMs);
    // The pass length is the sum of the frames, 48 ms, and each bucket is a quarter of it.
    EXPECT_DOUBLE_EQ(t.length_s, 0.048);
    EXPECT_DOUBLE_EQ(t.bucket_s, 0.012);
    ASSERT_EQ(t.buckets.size(), 4u);
    struct Expected {
        std::size_t frames;
        std::uint32_t median, p99, worst;
        std::size_t over_top;
    };
    // For the last bucket the sorted times are 2, 2, 4, 4 ms. The median is rank ceil(4 × 0.5) =
    // 2, which is 2 ms. The p99 is rank ceil(3.96) = 4, which is 4 ms.
    const Expected expected[] = {
        {201, 50 * kUs, 400 * kUs, 950 * kUs, 0},  // p99: the 199th of 201
        {1, 24 * kMs, 24 * kMs, 24 * kMs, 1},
        {0, 0, 0, 0, 0},  // inside the long frame
        {4, 2 * kMs, 4 * kMs, 4 * kMs, 2},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "bucket " << i);
        EXPECT_EQ(t.buckets[i].frames, expected[i].frames);
        EXPECT_EQ(t.buckets[i].median_ns, expected[i].median);
        EXPECT_EQ(t.buckets[i].p99_ns, expected[i].p99);
        EXPECT_EQ(t.buckets[i].worst_ns, expected[i].worst);
        EXPECT_EQ(t.buckets[i].over_top, expected[i].over_top);
    }
    // With no frames there are no buckets, even though four were asked for.
    EXPECT_TRUE(frame_timeline({}, 4, kMs).buckets.empty());
    // Frames of no time at all still land in a bucket.
    const FrameTimeline zero = frame_timeline({0, 0, 0}, 2, 0);
    ASSERT_EQ(zero.buckets.size(), 2u);
    EXPECT_EQ(zero.buckets[0].frames, 3u);
}

// The expectations fit frames / 100 kept between 30 and 200, but never more buckets than frames.
// So 4000 frames give 40, 2999 give 30, 600000 give 200, and 29 give 29.
TEST(ReportTimeline, AboutAHundredFramesABucketWithinItsLimits) {
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0},     {1, 1},       {29, 29},     {30, 30},      {2999, 30},
        {4000, 40}, {19999, 199}, {20000, 200}, {600000, 200},
    };
    for (const auto& [frames, buckets] : cases) EXPECT_EQ(chart_buckets(frames), buckets) << frames;
}

// The cases fit the smallest step of 1, 2 or 5 × 10^k for which ceil(top / step) stays within the
// limit. For 2.03 the step 0.2 would need 11 intervals, while 0.5 needs 5. A top of zero or below
// falls back to a step of 1.
TEST(ReportAxis, TickStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double top;
        int most;
        double step;
        int decimals;
    };
    const Case cases[] = {
        {4.4, 6, 1, 0},      {0.371, 6, 0.1, 1}, {12, 6, 2, 0},      {6, 6, 1, 0},
        {7, 6, 2, 0},        {0.6, 6, 0.1, 1},   {48.103, 6, 10, 0}, {2.03, 6, 0.5, 1},
        {0.05, 6, 0.01, 2},  {130, 4, 50, 0},    {1, 6, 0.2, 1},     {0.12, 6, 0.02, 2},
        {30000, 6, 5000, 0}, {0, 6, 1, 0},       {-3, 6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "top " << c.top << ", at most " << c.most);
        const double step = tick_step(c.top, c.most);
        // The tolerance is relative, because steps range from 0.01 to 5000.
        EXPECT_NEAR(step, c.step, c.step * 1e-9);
        EXPECT_EQ(tick_decimals(step), c.decimals);
    }
}

// The top is the smallest power of ten at or above the largest count, and never below 10: 8582
// gives 10000 and 10001 gives 100000.
TEST(ReportAxis, LogCountAxisHeights) {
    struct Case {
        std::size_t most;
        double top;
    };
    for (const Case& c : {Case{0, 10}, Case{1, 10}, Case{10, 10}, Case{11, 100}, Case{8582, 10000},
                          Case{10000, 10000}, Case{10001, 100000}})
        EXPECT_EQ(log_axis_top(c.most), c.top) << c.most;
    // A 240 high axis from 0.5 up to 10000 (or 10): heights by log10(2 * count) / log10(2 * top).
    struct Bar {
        std::size_t count;
        double top;
        double height;
    };
    // Count 1 under top 10000 gives log10(2) / log10(20000) × 240 = 0.30103 / 4.30103 × 240 =
    // 16.798. Count 0 gives 0 rather than a log of zero. Count 20 under top 10 would work out to
    // about 295, so it is held at the full 240.
    const Bar bars[] = {{0, 10000, 0},       {1, 10000, 16.798},     {2, 10000, 33.595},
                        {10, 10000, 72.598}, {1000, 10000, 184.199}, {1997, 10000, 200.961},
                        {10000, 10000, 240}, {1, 10, 55.531},        {3, 10, 143.545},
                        {20, 10, 240}};
    for (const Bar& b : bars)
        EXPECT_NEAR(log_bar_height(b.count, b.top, 240), b.height, 0.001)
            << b.count << " of " << b.top;
}

// The cases fit bins of top / 100 with the top itself counted in the last bin. 3960000 and 4000000
// both land in bin 99, while 4000001 goes over. A top of 0 puts every frame in bin 0.
TEST(ReportHistogram, LiteralFrameTimesInTheirBins) {
    // Bins of 0.04 ms up to 4 ms.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> frames_ns;
        std::uint32_t top_ns;
        std::map<std::size_t, std::size_t> bins;  // the bins that are not empty
        std::size_t over;
        std::uint32_t slowest_over_ns;
    };
    const Case cases[] = {
        {"borders",
         {0, 39999, 40000, 79999, 3959999, 3960000, 4000000},
         4000000,
         {{0, 2}, {1, 2}, {98, 1}, {99, 2}},
         0,
         0},
        {"beyond the range", {4000001, 50000000, 2020000}, 4000000, {{50, 1}}, 2, 50000000},
        {"all frames of no time", {0, 0}, 0, {{0, 2}}, 0, 0},
        {"no frames", {}, 4000000, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // 2020000 / 40000 = 50.5, so that frame is in bin 50. The other two are over the top, and
        // the slowest of them is 50 ms.
        const HistogramBins h = histogram_bins(c.frames_ns, c.top_ns);
        // There are always 100 bins, even with no frames or a top of zero.
        ASSERT_EQ(h.counts.size(), 100u) << c.what;
        // Only the non-empty bins are gathered, so each case lists just those.
        std::map<std::size_t, std::size_t> filled;
        for (std::size_t i = 0; i < h.counts.size(); ++i)
            if (h.counts[i] != 0) filled[i] = h.counts[i];
        EXPECT_EQ(filled, c.bins) << c.what;
        EXPECT_EQ(h.over, c.over) << c.what;
        EXPECT_EQ(h.slowest_over_ns, c.slowest_over_ns) << c.what;
    }
    const HistogramBins h = histogram_bins({}, 6000000);
    // With a 6 ms top each bin is 60000 ns wide. Index 100 gives the end of the last bin, which is
    // the top itself.
    EXPECT_EQ(histogram_bin_start_ns(h, 1), 60000u);
    EXPECT_EQ(histogram_bin_start_ns(h, 99), 5940000u);
    EXPECT_EQ(histogram_bin_start_ns(h, 100), 6000000u);
}

TEST(ReportEscape, EveryCharacterWithMeaningInHtml) {
    // All five characters are replaced, the apostrophe by a numeric reference. Text without them,
    // as in the next line, comes back unchanged.
    EXPECT_EQ(html_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(html_escape("Intel-ish 3.2 GHz"), "Intel-ish 3.2 GHz");
}

// Values holding markup characters, an empty value, and a row with an empty group. On the page the
// empty value shows as a dash with the class "value empty". The row with no group stays under the
// group before it, with no heading of its own.
Description awkward_description() {
    return {{"System", "Operating system", "Linux <x11>"},
            {"System", "CPU", "Fast <CPU> & \"Co\" 'X'"},
            {"Display", "Video driver", "off&screen"},
            {"Build", "Source revision", ""},
            {"Build", "Version", "1.2.3"},
            {"", "Note", "no group"}};
}

// Frames of `draw` + `present` ns each, all valid, with `frames` counted.
ReportPass pass_of(std::uint32_t frames, const std::vector<std::uint32_t>& frame_ns) {
    // The frames counted are set apart from the times given, so a pass can count more frames than
    // it timed.
    ReportPass p;
    p.pass.frames = frames;
    p.ratio = ratio_text(frames);
    p.score_lines = score_message_lines(frames);
    // Drawing gets ns - ns / 4 and presenting gets ns / 4, so the two always sum to ns: 1 ms
    // splits into 750000 and 250000.
    for (const std::uint32_t ns : frame_ns) {
        p.draw_ns.push_back(ns - ns / 4);
        p.present_ns.push_back(ns / 4);
    }
    return p;
}

// A page written again replaces the earlier one whole (Windows renames onto no existing file by
// itself), leaves no temporary file behind, and a page that cannot be written says where.
TEST(ReportFile, ANewPageReplacesTheOldOneWhole) {
    // The folder is made fresh here, and everything in it is removed at the end.
    const std::filesystem::path folder = test_support::make_temp_folder("teskarn-report");
    const std::string page = (folder / "report.html").string();
    std::string error;
    // The first text is longer, so an overwrite in place would leave its tail behind the second.
    ASSERT_TRUE(write_report_file(page, "first page, the longer one", error)) << error;
    ASSERT_TRUE(write_report_file(page, "second", error)) << error;
    std::ifstream in(page, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    // The stream is closed before the checks and the removal, because Windows does not delete a
    // file that is still open.
    in.close();
    EXPECT_FALSE(std::filesystem::exists(page + ".tmp"));

    // The folder "missing" is never made, so this write must fail.
    const std::string nowhere = (folder / "missing" / "report.html").string();
    EXPECT_FALSE(write_report_file(nowhere, "page", error));
    // rfind at position 0 tests a prefix: the error starts with the path and a colon, followed by
    // a reason.
    EXPECT_EQ(error.rfind("cannot write " + nowhere + ": ", 0), 0u) << error;
    std::filesystem::remove_all(folder);
}

TEST(ReportPage, DescriptionInGroupsEscapedAndNothingFetched) {
    const std::string page = report_page(awkward_description(), 6000, {pass_of(120, {kMs})});
    // The page must begin with the doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // Page values are escaped, and report_page adds a Measurement group holding the pass length
    // and the pass count.
    EXPECT_HAS(page,
               "<table id=\"description\">\n"
               "<tr class=\"group\"><th colspan=\"2\">System</th></tr>\n"
               "<tr><th>Operating system</th><td class=\"value\">Linux &lt;x11&gt;</td></tr>\n"
               "<tr><th>CPU</th><td class=\"value\">Fast &lt;CPU&gt; &amp; &quot;Co&quot; "
               "&#39;X&#39;</td></tr>\n"
               "<tr class=\"group\"><th colspan=\"2\">Display</th></tr>\n"
               "<tr><th>Video driver</th><td class=\"value\">off&amp;screen</td></tr>\n"
               "<tr class=\"group\"><th colspan=\"2\">Build</th></tr>\n"
               "<tr><th>Source revision</th><td class=\"value empty\">&#8212;</td></tr>\n"
               "<tr><th>Version</th><td class=\"value\">1.2.3</td></tr>\n"
               "<tr><th>Note</th><td class=\"value\">no group</td></tr>\n"
               "<tr class=\"group\"><th colspan=\"2\">Measurement</th></tr>\n"
               "<tr><th>Pass length</th><td class=\"value\">6000 ms</td></tr>\n"
               "<tr><th>Passes</th><td class=\"value\">1</td></tr>\n</table>");
    // The raw markup from the description never appears unescaped.
    EXPECT_LACKS(page, "<CPU>");
    EXPECT_LACKS(page, "<x11>");
    // No script and no src, href, link or url( are present, so the page loads nothing from outside
    // itself.
    EXPECT_LACKS(page, "<script");
    EXPECT_LACKS(page, "src=");
    EXPECT_LACKS(page, "href=");
    EXPECT_LACKS(page, "<link");
    EXPECT_LACKS(page, "url(");
}

TEST(ReportPage, EachPassShowsItsChecksAndOnlyValidPassesMakeTheMean) {
    // 100, 110, 500 and 120 frames. Only the third pass is made invalid, so the mean is taken over
    // the other three.
    std::vector<ReportPass> passes = {pass_of(100, {kMs}), pass_of(110, {kMs}), pass_of(500, {kMs}),
                                      pass_of(120, {kMs})};
    // A share of other processes alone is shown as a plain note beside "valid". Marking a pass
    // busy switches it to the busy class and the longer wording.
    passes[1].pass.others_percent = 4;
    passes[2].pass.valid = Checked::no;
    // The reasons are joined with "; " and escaped.
    passes[2].pass.reasons = {"the window showed another picture", "the clock <jumped>"};
    passes[3].pass.busy = Checked::yes;
    passes[3].pass.others_percent = 31;
    const std::string page = report_page({}, 6000, passes);
    EXPECT_HAS(page,
               "<tr><td>1</td><td>100</td><td>0.83</td><td class=\"validity valid\">valid"
               "</td><td class=\"score\">");
    EXPECT_HAS(page, "<td class=\"validity valid\">valid<br>other processes used 4 %</td>");
    EXPECT_HAS(page,
               "<tr class=\"invalid\"><td>3</td><td>500</td><td>4.16</td><td "
               "class=\"validity invalid\">not valid: the window showed another picture; "
               "the clock &lt;jumped&gt;</td>");
    EXPECT_HAS(page,
               "<td class=\"validity busy\">valid<br>busy: other processes used 31 % of "
               "the processors</td>");
    // The invalid pass's score lines still appear on the page, escaped.
    for (const std::string& line : score_message_lines(500)) EXPECT_HAS(page, html_escape(line));
    // A pass both invalid and busy is shown invalid, its load said beside.
    ReportPass both = passes[2];
    both.pass.busy = Checked::yes;
    both.pass.others_percent = 60;
    EXPECT_HAS(report_page({}, 6000, {both}),
               "<td class=\"validity invalid\">not valid: the window showed another picture; "
               "the clock &lt;jumped&gt;<br>busy: other processes used 60 % of the "
               "processors</td>");
    // 100, 110 and 120: mean 110, standard deviation 10.
    EXPECT_HAS(page,
               "<p id=\"spread\">mean 110.0 frames over 3 passes, spread 100-120 "
               "(standard deviation 10.0, 9.1 %); 1 pass not valid left out</p>");
    EXPECT_HAS(page, "<line class=\"mean\" data-mean=\"110.0\"");
    // The closing quote in the pattern keeps the invalid pass's circle out of this count.
    EXPECT_EQ(occurrences(page, "<circle class=\"pass\""), 3u);
    EXPECT_EQ(occurrences(page, "<circle class=\"pass invalid\""), 1u);
    EXPECT_HAS(page, "not valid: left out of the mean");

    // A page with one invalid pass says its score does not count and draws no chart of counts.
    const std::string one = report_page({}, 6000, {passes[2]});
    EXPECT_HAS(one, "The pass is not valid: its score does not count.");
    EXPECT_LACKS(one, "<svg id=\"counts\"");  // one pass has no chart of counts
    // When every pass is invalid, the page says there is no mean instead of giving one.
    const std::string none_valid = report_page({}, 6000, {passes[2], passes[2]});
    EXPECT_HAS(none_valid, "<p id=\"spread\">No pass is valid: there is no mean.</p>");
}

// 2000 frames of 1 ms but frame 1000 of 5 ms (the 99.9th percentile) and the stalls given.
ReportPass pass_with_stalls(const std::map<std::size_t, std::uint32_t>& stalls) {
    // Every frame is 1 ms except frame 1000 and any stalls written over it. The count equals the
    // frames timed, so none are untimed.
    std::vector<std::uint32_t> frames(2000, kMs);
    frames[1000] = 5 * kMs;
    for (const auto& [at, ns] : stalls) frames[at] = ns;
    return pass_of(2000, frames);
}

// The total is 1997 + 5 + 30 + 20 = 2052 ms. chart_buckets(2000) gives 30. The plot is 724 px
// wide, and each mark sits at the middle of its bucket: 60 + 7.5 × 24.133 = 241.0 and 60 + 22.5 ×
// 24.133 = 603.0.
TEST(ReportFrameChart, ScaleEndsAtTheNinetyNinePointNinthPercentileWithStallsMarkedAbove) {
    // 2052 ms in 30 buckets of 68.4 ms: frame 500 starts at 500 ms (bucket 7), frame 1500 at
    // 1533 ms (bucket 22); a bucket is 24.13 px wide from x = 60.
    const std::string page =
        report_page({}, 6000, {pass_with_stalls({{500, 30 * kMs}, {1500, 20 * kMs}})});
    EXPECT_HAS(page, "data-buckets=\"30\" data-top-ms=\"5.000\"");
    EXPECT_HAS(page,
               "2000 frames timed (drawing and presenting), over 2.05 s cut into 30 "
               "buckets of 68.4 ms. The scale ends at 5.000 ms, the pass's 99.9th "
               "percentile; 2 frames slower than that, up to 30.000 ms, are marked");
    EXPECT_EQ(occurrences(page, "<path class=\"stall\""), 2u);
    // Each mark is a small triangle pointing down onto the plot's top edge at y = 34, with its
    // label ten pixels above.
    EXPECT_HAS(page,
               "<path class=\"stall\" data-ms=\"30.000\" data-frames=\"1\" "
               "d=\"M241.0 34.0l-4 -7h8z\">");
    EXPECT_HAS(page,
               "<path class=\"stall\" data-ms=\"20.000\" data-frames=\"1\" "
               "d=\"M603.0 34.0l-4 -7h8z\">");
    EXPECT_HAS(page,
               "<text class=\"stall-label\" x=\"241.0\" y=\"24.0\" "
               "text-anchor=\"middle\">30.0</text>");
    EXPECT_HAS(page,
               "<text class=\"stall-label\" x=\"603.0\" y=\"24.0\" "
               "text-anchor=\"middle\">20.0</text>");
    // The median of 1 ms frames at 274 - 240 * 1 / 5, from the first bucket on.
    EXPECT_HAS(page,
               "<path class=\"median\" fill=\"none\" stroke=\"#08306b\" "
               "stroke-width=\"1.5\" d=\"M60.0 226.0H84.1L84.1 226.0H108.3");
    // Ticks every 1 ms up the side (the top, 5, among them), every 0.5 s along the bottom.
    for (const char* label : {">0</text>", ">1</text>", ">4</text>", ">5</text>", ">0.5</text>",
                              ">2.0</text>", "seconds into the pass"})
        EXPECT_HAS(page, label);
    // The 2 ms line lies at 274 - 240 × 2 / 5 = 178, and its label sits 4 px below it, just left
    // of the plot at x = 60.
    EXPECT_HAS(page, "<text class=\"tick\" x=\"54.0\" y=\"182.0\" text-anchor=\"end\">2</text>");
    EXPECT_HAS(page, "median</text>");
    EXPECT_HAS(page, "up to the 99th percentile</text>");
    EXPECT_HAS(page, "up to the worst frame</text>");
    // Sorted, the times are 1997 of 1 ms, then 5, 20 and 30 ms, so every rank up to 1997 gives
    // 1.000.
    EXPECT_HAS(page,
               "<tr><th>Frame (ms)</th><td>1.000</td><td>1.000</td><td>1.000</td>"
               "<td>5.000</td><td>30.000</td></tr>");
}

// The worst frame's band of a bucket holding a stall far above the scale stops at the plot's
// top edge (y = 34) instead of running off the chart.
TEST(ReportFrameChart, BandsAboveTheScaleStopAtTheTopEdge) {
    // The total is 1998 + 5 + 30 = 2033 ms, so bucket 7 runs from 60 + 7 × 24.133 to 60 + 8 ×
    // 24.133.
    const std::string page = report_page({}, 6000, {pass_with_stalls({{500, 30 * kMs}})});
    const std::size_t at = page.find("<polygon class=\"worst-band\"");
    ASSERT_NE(at, std::string::npos);
    // The 8 skips the text points=" itself.
    const std::size_t points = page.find("points=\"", at) + 8;
    const std::string band = page.substr(points, page.find('"', points) - points);
    // Bucket 7 (x 228.9 to 253.1) holds the 30 ms frame.
    EXPECT_HAS(band, "228.9,34.0 253.1,34.0 ");
    // Each comma sits between the x and the y of a point. SVG y grows downward, so a y of 34 or
    // more stays at or below the top edge.
    for (std::size_t comma = band.find(','); comma != std::string::npos;
         comma = band.find(',', comma + 1))
        EXPECT_GE(std::stod(band.substr(comma + 1)), 34.0) << band.substr(comma + 1, 8);
}

TEST(ReportFrameChart, NearbyStallsShareALabelAndABucketSharesAMark) {
    struct Case {
        const char* what;
        std::map<std::size_t, std::uint32_t> stalls;
        std::size_t marks;
        std::vector<std::string> labels;
        std::string mark;
    };
    // One mark is drawn for each bucket holding a stall. A shared mark gives the slower time and
    // counts both frames. Only one label is kept for marks close together.
    const Case cases[] = {
        // 2052 ms in buckets of 68.4 ms: frame 500 starts at 500 ms (bucket 7), frame 540 at
        // 559 ms (bucket 8), 24 px to the right.
        {"neighbouring buckets: the slower is labelled",
         {{500, 20 * kMs}, {540, 30 * kMs}},
         2,
         {">30.0</text>"},
         "data-ms=\"20.000\" data-frames=\"1\""},
        // 2015 ms in buckets of 67.17 ms: frames 484 and 485 start at 484 and 490 ms, both
        // in bucket 7.
        {"one bucket: one mark for both",
         {{484, 6 * kMs}, {485, 7 * kMs}},
         1,
         {">7.0</text>"},
         "data-ms=\"7.000\" data-frames=\"2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In both cases the 99.9th percentile is the 5 ms frame: sorted, rank 1998 of 2000 falls
        // on it, so the 6, 7, 20 and 30 ms frames are stalls.
        const std::string page = report_page({}, 6000, {pass_with_stalls(c.stalls)});
        EXPECT_EQ(occurrences(page, "<path class=\"stall\""), c.marks);
        EXPECT_EQ(occurrences(page, "class=\"stall-label\""), c.labels.size());
        for (const std::string& label : c.labels) EXPECT_HAS(page, label);
        EXPECT_HAS(page, c.mark);
    }
}

TEST(ReportHistogram, LogCountBarsUpToTheNinetyNinePointNinthPercentile) {
    const std::string page =
        report_page({}, 6000, {pass_with_stalls({{500, 30 * kMs}, {1500, 20 * kMs}})});
    // Bins are 5 / 100 = 0.05 ms wide. The 5 ms frame sits in the last bin, because the top
    // belongs to it.
    EXPECT_HAS(page,
               "100 bins from 0 to 5.000 ms, the 99.9th percentile, counted on a log "
               "scale; the bar apart (&gt;) holds the 2 frames slower than that, up to "
               "30.000 ms.");
    // The largest count is 1997, and the smallest power of ten at or above it is 10000.
    EXPECT_HAS(page, "data-log-top=\"10000\"");
    // Bars 724 / 102 wide from x = 60: 1997 frames of 1 ms in bin 20, the 5 ms frame in bin 99,
    // the two stalls apart in the last place (101).
    EXPECT_HAS(page,
               "<rect class=\"bin\" data-frames=\"1997\" fill=\"#264653\" x=\"202.0\" "
               "y=\"73.0\" width=\"6.1\" height=\"201.0\"><title>1.000-1.050 ms: 1997 "
               "frames</title>");
    EXPECT_HAS(page,
               "<rect class=\"bin\" data-frames=\"1\" fill=\"#264653\" x=\"762.7\" "
               "y=\"257.2\" width=\"6.1\" height=\"16.8\"><title>4.950-5.000 ms: 1 "
               "frame</title>");
    EXPECT_HAS(page,
               "<rect class=\"over\" data-frames=\"2\" fill=\"#e76f51\" x=\"776.9\" "
               "y=\"240.4\" width=\"6.1\" height=\"33.6\"><title>&gt; 5.000 ms: 2 frames, "
               "up to 30.000 ms</title>");
    EXPECT_HAS(page,
               "<text class=\"over\" x=\"784.0\" y=\"307.0\" text-anchor=\"end\">&gt; "
               "5.000 ms</text>");
    // Empty bins get no rect, so only bins 20 and 99 are drawn.
    EXPECT_EQ(occurrences(page, "<rect class=\"bin\""), 2u);
    for (const char* decade :
         {">1</text>", ">10</text>", ">100</text>", ">1000</text>", ">10000</text>"})
        EXPECT_HAS(page, decade);
}

TEST(ReportPage, UntimedFramesAndTheLastPassAreSaid) {
    const std::string page =
        report_page({}, 6000, {pass_of(120, {kMs, 2 * kMs}), pass_of(130, {kMs, 2 * kMs})});
    // The frame charts show the last pass, here pass 2.
    EXPECT_HAS(page, "Frame times of pass 2 (the last)");
    // Pass 2 counted 130 frames but timed only 2, leaving 128 untimed.
    EXPECT_HAS(page, "128 frames were counted but not timed");
    // With no passes, no chart is drawn at all.
    EXPECT_LACKS(report_page({}, 6000, {}), "<svg");
}

// A 64-digit digest breaks inside its cell instead of pushing the second column off a 1280-pixel
// window; words of a usual length do not.
TEST(ReportPage, LongValuesWrapInsideTheirCells) {
    const std::string f16(16, 'f');
    const std::string page = report_page(
        {{"Data", "Data SHA-256", std::string(64, 'f')}, {"System", "Processor", "Maker X-1"}},
        6000, {});
    // The 64 characters are cut into four runs of 16 with a break chance between each.
    EXPECT_HAS(page, "<td class=\"value\">" + f16 + "<wbr>" + f16 + "<wbr>" + f16 + "<wbr>" + f16 +
                         "</td>");
    // The hyphenated word is kept whole in a span of class "word".
    EXPECT_HAS(page, "<td class=\"value\">Maker <span class=\"word\">X-1</span></td>");
}

}  // namespace
