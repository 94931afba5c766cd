// teskarn-score's HTML page for literal frame times: nearest-rank percentiles, the escaped
// header, the scores of every pass and the chart's points.
#include "html_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PercentileCase {
    std::vector<std::uint32_t> values;
    unsigned percent;
    std::uint32_t expected;
};

std::vector<std::uint32_t> one_to(std::uint32_t n) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = n; i >= 1; --i) v.push_back(i);  // reversed: the order must not matter
    return v;
}

TEST(ReportPercentile, NearestRankOfLiteralTimes) {
    const std::vector<std::uint32_t> ten = {7, 3, 9, 1, 5, 10, 2, 8, 4, 6};
    const PercentileCase cases[] = {
        {ten, 50, 5},
        {ten, 90, 9},
        {ten, 99, 10},
        {ten, 100, 10},
        {ten, 1, 1},
        {ten, 0, 1},
        {ten, 11, 2},
        {one_to(20), 50, 10},
        {one_to(20), 90, 18},
        {one_to(20), 95, 19},
        {one_to(20), 99, 20},
        {one_to(200), 50, 100},
        {one_to(200), 90, 180},
        {one_to(200), 99, 198},
        {{42}, 50, 42},
        {{42}, 99, 42},
        {{30, 10, 20}, 50, 20},
        {{30, 10, 20}, 33, 10},
        {{30, 10, 20}, 34, 20},
        {{30, 10, 20}, 90, 30},
        {{5, 5, 5, 1}, 25, 1},
        {{5, 5, 5, 1}, 50, 5},
        {{}, 50, 0},
    };
    for (const PercentileCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.values.size() << " values, " << c.percent << " %");
        EXPECT_EQ(percentile_ns(c.values, c.percent), c.expected);
    }
}

TEST(ReportEscape, EveryCharacterWithMeaningInHtml) {
    EXPECT_EQ(html_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(html_escape("Intel-ish 3.2 GHz"), "Intel-ish 3.2 GHz");
}

// Ten frames, in ms: drawing, presenting, and the frame they make.
//   1.0+0.5=1.5 2.0+0.5=2.5 1.5+2.5=4.0 3.0+1.5=4.5 1.2+0.3=1.5
//   1.1+0.2=1.3 2.2+0.8=3.0 1.0+1.0=2.0 5.0+1.0=6.0 1.4+0.4=1.8
ReportPass ten_frames(std::uint32_t frames) {
    ReportPass p;
    p.result.frames = frames;
    p.result.timed_frames = 10;
    for (const double ms : {1.0, 2.0, 1.5, 3.0, 1.2, 1.1, 2.2, 1.0, 5.0, 1.4})
        p.draw_ns.push_back(static_cast<std::uint32_t>(ms * 1e6 + 0.5));
    for (const double ms : {0.5, 0.5, 2.5, 1.5, 0.3, 0.2, 0.8, 1.0, 1.0, 0.4})
        p.present_ns.push_back(static_cast<std::uint32_t>(ms * 1e6 + 0.5));
    return p;
}

RunInfo awkward_info() {
    return RunInfo{"1.2.3", "SDL 2.26.5 <x11>", "off&screen", "window \"surface\"",
                   "Fast <CPU> & \"Co\" 'X'"};
}

// A point of an SVG points list: "x,y" with decimal coordinates.
bool is_point(const std::string& p) {
    const std::size_t comma = p.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == p.size()) return false;
    auto number = [](const std::string& t) {
        std::size_t i = t[0] == '-' ? 1 : 0;
        if (i == t.size()) return false;
        for (; i < t.size(); ++i) {
            if ((t[i] < '0' || t[i] > '9') && t[i] != '.') return false;
        }
        return true;
    };
    return number(p.substr(0, comma)) && number(p.substr(comma + 1));
}

// The values of the points attribute of the element with `cls`, counted. Plain searches, not a
// regular expression: the library's matcher recurses per character, and a long pass's list
// overflows the stack of a Windows thread.
std::size_t points_of(const std::string& page, const std::string& element, const std::string& cls) {
    const std::size_t start = page.find("<" + element + " class=\"" + cls + "\"");
    if (start == std::string::npos) return 0;
    const std::size_t end = page.find('>', start);
    const std::size_t attr = page.find(" points=\"", start);
    if (attr == std::string::npos || attr > end) return 0;
    const std::size_t first = attr + 9;
    const std::size_t last = page.find('"', first);
    std::istringstream in(page.substr(first, last - first));
    std::size_t n = 0;
    std::string point;
    while (in >> point) {
        EXPECT_TRUE(is_point(point)) << point;
        ++n;
    }
    return n;
}

TEST(ReportPage, OnePassHeaderScoreTableAndChart) {
    const std::string page = html_report(awkward_info(), 6000, {ten_frames(120)});
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(
        page.find("<td class=\"score\">Fast &lt;CPU&gt; &amp; &quot;Co&quot; &#39;X&#39;</td>"),
        std::string::npos);
    EXPECT_EQ(page.find("<CPU>"), std::string::npos);
    EXPECT_NE(page.find("SDL 2.26.5 &lt;x11&gt;"), std::string::npos);
    EXPECT_NE(page.find("off&amp;screen"), std::string::npos);
    EXPECT_NE(page.find("window &quot;surface&quot;"), std::string::npos);
    EXPECT_NE(page.find(">1.2.3<"), std::string::npos);
    // Nothing is fetched from elsewhere.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);

    EXPECT_NE(page.find("<tr><td>1</td><td>120</td><td>1.00</td>"), std::string::npos);
    for (const std::string& line : score_message_lines(120))
        EXPECT_NE(page.find(html_escape(line)), std::string::npos) << line;
    EXPECT_EQ(page.find("id=\"spread\""), std::string::npos);  // one pass has no spread

    EXPECT_NE(page.find("<tr><th>Frame (ms)</th><td>2.000</td><td>4.500</td><td>6.000</td>"
                        "<td>6.000</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>Drawing (ms)</th><td>1.400</td><td>3.000</td><td>5.000</td>"
                        "<td>5.000</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>Presenting (ms)</th><td>0.500</td><td>1.500</td><td>2.500</td>"
                        "<td>2.500</td></tr>"),
              std::string::npos);

    EXPECT_EQ(points_of(page, "polyline", "frame"), 10u);
    EXPECT_EQ(points_of(page, "polyline", "draw"), 10u);
    EXPECT_NE(page.find("data-points=\"10\""), std::string::npos);
    // The slowest frame (6.0 ms, the ninth) reaches the top of the chart: x = 8 * 800 / 9.
    EXPECT_NE(page.find(" 711.1,0.0 "), std::string::npos);
    // 40 bins from 0 to 6 ms: 1.3, 1.5, 1.5 share no bin with 6.0; the slowest is in its own.
    EXPECT_NE(page.find("<title>5.850-6.000 ms: 1 frame</title>"), std::string::npos);
    // Ten frames: the 99th percentile is the slowest, so nothing lies beyond the range.
    EXPECT_NE(page.find("40 bins from 0 to 6.000 ms, the slowest frame. The tallest bar holds 2 "
                        "frames.</p>"),
              std::string::npos);
    EXPECT_EQ(page.find("class=\"over\""), std::string::npos);
}

TEST(ReportPage, SeveralPassesEachScoreAndTheSpread) {
    const std::string page = html_report(awkward_info(), 6000, {ten_frames(120), ten_frames(130)});
    EXPECT_NE(page.find("<tr><td>1</td><td>120</td><td>1.00</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr><td>2</td><td>130</td><td>1.08</td>"), std::string::npos);
    EXPECT_NE(page.find("<p id=\"spread\">mean 125.0 frames over 2 passes, spread 120-130 "
                        "(standard deviation 7.1, 5.7 %)</p>"),
              std::string::npos);
    EXPECT_NE(page.find("Frame times of pass 2 (the last)"), std::string::npos);
    EXPECT_NE(page.find("120 frames were counted but not timed"), std::string::npos);
}

TEST(ReportPage, LongPassesKeepTheSlowestFrameOfEachBucket) {
    ReportPass p;
    p.result.frames = 4500;
    p.draw_ns.assign(4500, 1000000);
    p.present_ns.assign(4500, 500000);
    p.present_ns[4001] = 9000000;  // not the first of its bucket of three
    const std::string page = html_report(awkward_info(), 6000, {p});
    EXPECT_EQ(points_of(page, "polyline", "frame"), 1500u);
    EXPECT_NE(page.find("each of the 1500 points is the slowest of 3 frames"), std::string::npos);
    // Bucket 1333 (frames 3999-4001) holds the spike at the top of the chart.
    EXPECT_NE(page.find(" 711.4,0.0 "), std::string::npos);
}

struct BinsCase {
    const char* what;
    std::vector<std::uint32_t> frames_ns;
    std::uint32_t top_ns;
    std::map<std::size_t, std::size_t> bins;  // the bins that are not empty
    std::size_t over;
    std::uint32_t slowest_over_ns;
};

TEST(ReportHistogram, LiteralFrameTimesInTheirBins) {
    // Bins of 0.1 ms up to 4 ms.
    const BinsCase cases[] = {
        {"borders",
         {0, 99999, 100000, 199999, 3899999, 3900000, 4000000},
         4000000,
         {{0, 2}, {1, 2}, {38, 1}, {39, 2}},
         0,
         0},
        {"beyond the range", {4000001, 50000000, 2050000}, 4000000, {{20, 1}}, 2, 50000000},
        {"all frames of no time", {0, 0}, 0, {{0, 2}}, 0, 0},
        {"no frames", {}, 4000000, {}, 0, 0},
    };
    for (const BinsCase& c : cases) {
        const HistogramBins h = histogram_bins(c.frames_ns, c.top_ns);
        ASSERT_EQ(h.counts.size(), 40u) << c.what;
        std::map<std::size_t, std::size_t> filled;
        for (std::size_t i = 0; i < h.counts.size(); ++i)
            if (h.counts[i] != 0) filled[i] = h.counts[i];
        EXPECT_EQ(filled, c.bins) << c.what;
        EXPECT_EQ(h.over, c.over) << c.what;
        EXPECT_EQ(h.slowest_over_ns, c.slowest_over_ns) << c.what;
    }
    const HistogramBins h = histogram_bins({}, 6000000);
    EXPECT_EQ(histogram_bin_start_ns(h, 1), 150000u);
    EXPECT_EQ(histogram_bin_start_ns(h, 39), 5850000u);
    EXPECT_EQ(histogram_bin_start_ns(h, 40), 6000000u);
}

// 100 frames, in ms: 60 of 1.05, 30 of 2.05, 9 of 4.0 and one stall of 40 (the 51st).
ReportPass pass_with_a_stall() {
    ReportPass p;
    p.result.frames = 100;
    auto add = [&](double draw_ms, double present_ms) {
        p.draw_ns.push_back(static_cast<std::uint32_t>(draw_ms * 1e6 + 0.5));
        p.present_ns.push_back(static_cast<std::uint32_t>(present_ms * 1e6 + 0.5));
    };
    for (int i = 0; i < 50; ++i) add(1.0, 0.05);
    add(39.0, 1.0);
    for (int i = 0; i < 10; ++i) add(1.0, 0.05);
    for (int i = 0; i < 30; ++i) add(2.0, 0.05);
    for (int i = 0; i < 9; ++i) add(3.5, 0.5);
    return p;
}

TEST(ReportHistogram, RangeEndsAtThe99thPercentileWithTheRestInAnOverflowBar) {
    const std::string page = html_report(awkward_info(), 6000, {pass_with_a_stall()});
    EXPECT_NE(page.find("<p id=\"histogram-range\">40 bins from 0 to 4.000 ms, the 99th "
                        "percentile. The last bar (&gt; 4.000 ms) holds the slower ones: 1 frame, "
                        "up to 40.000 ms. The tallest bar holds 60 frames.</p>"),
              std::string::npos);
    // Bars are 800 / 42 wide; the tallest (60 frames) fills the 240 high plot.
    EXPECT_NE(page.find("x=\"190.5\" y=\"0.0\" width=\"18.0\" height=\"240.0\"><title>1.000-1.100 "
                        "ms: 60 frames</title>"),
              std::string::npos);
    EXPECT_NE(page.find("x=\"381.0\" y=\"120.0\" width=\"18.0\" height=\"120.0\"><title>2.000-"
                        "2.100 ms: 30 frames</title>"),
              std::string::npos);
    EXPECT_NE(page.find("x=\"742.9\" y=\"204.0\" width=\"18.0\" height=\"36.0\"><title>3.900-"
                        "4.000 ms: 9 frames</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<rect class=\"over\" fill=\"#e76f51\" x=\"781.0\" y=\"236.0\" "
                        "width=\"18.0\" height=\"4.0\"><title>&gt; 4.000 ms: 1 frame, up to "
                        "40.000 ms</title>"),
              std::string::npos);
    EXPECT_NE(page.find(">&gt; 4.000 ms</text>"), std::string::npos);
    std::size_t bars = 0;
    for (std::size_t at = page.find("<rect "); at != std::string::npos;
         at = page.find("<rect ", at + 1))
        ++bars;
    EXPECT_EQ(bars, 4u);

    // The chart has the same top; the stall is cut there, and the worst frame is still told.
    EXPECT_NE(page.find("up to 4.000 ms, the 99th percentile. Slower than that: 1 frame, up to "
                        "40.000 ms, cut at the top edge."),
              std::string::npos);
    EXPECT_NE(page.find(">4.000 ms</text>\n</svg>"), std::string::npos);
    // Frame 51 at x = 50 * 800 / 99; a 2.05 ms frame (the 62nd) at 240 - 240 * 2.05 / 4.
    EXPECT_NE(page.find(" 404.0,0.0 "), std::string::npos);
    EXPECT_NE(page.find(" 492.9,117.0 "), std::string::npos);
    EXPECT_NE(page.find("<tr><th>Frame (ms)</th><td>1.050</td><td>2.050</td><td>4.000</td>"
                        "<td>40.000</td></tr>"),
              std::string::npos);
}

TEST(ReportPage, LongPassChartEndsAtThe99thPercentileOfItsPoints) {
    // 4000 frames in buckets of two: 30 stalls of 5 ms (0.75 % of the frames, but 1.5 % of the
    // 2000 points), every other frame 1 ms.
    ReportPass p;
    p.result.frames = 4000;
    p.draw_ns.assign(4000, 800000);
    p.present_ns.assign(4000, 200000);
    for (int i = 0; i < 30; ++i) {
        p.draw_ns[static_cast<std::size_t>(i) * 100 + 1] = 4000000;
        p.present_ns[static_cast<std::size_t>(i) * 100 + 1] = 1000000;
    }
    const std::string page = html_report(awkward_info(), 6000, {p});
    EXPECT_NE(page.find("up to 5.000 ms, the 99th percentile of the points drawn. Too many to "
                        "draw: each of the 2000 points is the slowest of 2 frames.</p>"),
              std::string::npos);
    // 1 ms frames at 240 - 240 * 1 / 5; the stalls (point 0 among them) at the top.
    EXPECT_NE(page.find("points=\"0.0,0.0 0.4,192.0 "), std::string::npos);
    // The histogram counts frames, not points: its range ends at their 99th percentile.
    EXPECT_NE(page.find("40 bins from 0 to 1.000 ms, the 99th percentile. The last bar (&gt; "
                        "1.000 ms) holds the slower ones: 30 frames, up to 5.000 ms."),
              std::string::npos);
}

}  // namespace
