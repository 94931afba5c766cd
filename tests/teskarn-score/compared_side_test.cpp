// One results file as the comparison page shows it: its description under the report's
// headings, its passes in order with their validity, its valid passes' frame times summed.
#include "results/csv_form.h"
#include "results/figures.h"
#include "results/page_html.h"

#include <gtest/gtest.h>

#include "pass_checks.h"
#include "score_report.h"

#include <string>
#include <vector>

namespace {

// The frame histograms' last bin has no upper edge; the page draws it up to this.
constexpr double kTopEdgeMs = 1000;

// What the comparison page shows for one run. Each entry in passes pairs a pass's frame count with
// what results::counts says of it.
struct Side {
    results::Description description;
    std::vector<std::pair<std::uint32_t, bool>> passes;  // frames, counted
    results::FrameHistogram frame_times;
};

// If the text does not parse, the failure is recorded and an empty Run is used, so the Side comes
// out empty instead of stopping the test. Frame times are drawn with the last bin closed at
// kTopEdgeMs.
Side compared_file(const std::string& name, const std::string& text) {
    const results::Expected<results::Run> read = results::parse_csv(text, name);
    EXPECT_TRUE(read) << results::error_text(read.error());
    const results::Run run = read ? *read : results::Run{};
    Side side{results::run_description_rows(run), {}, results::run_frame_times(run, kTopEdgeMs)};
    for (const results::Pass& p : run.passes) side.passes.push_back({p.frames, results::counts(p)});
    return side;
}

// The columns of a 1.0.0 file: frame, draw and present times only as medians and 99th percentiles,
// with no per-bin histogram for run_frame_times to sum.
const std::string kHeader100 =
    "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,frame_median_us,"
    "frame_p99_us,draw_median_us,draw_p99_us,present_median_us,present_p99_us\n";

}  // namespace

// The two passes name different drivers, and the description joins them as "offscreen / x11" in a
// single row.
TEST(ComparedRun, AFileOf100HasItsFactsAndCountsButNoFrameTimes) {
    const Side side = compared_file(
        "old.csv",
        (kHeader100 +
         "2026-12-01T10:00:00Z,1.0.0,SDL 2.26.5,offscreen,window surface,cpu,1,6000,2432,"
         "20.26,20,1,2,3,4,5,6\n"
         "2026-12-01T10:00:06Z,1.0.0,SDL 2.26.5,x11,window surface,cpu,2,6000,2417,20.14,"
         "20,1,2,3,4,5,6\n"));
    // In the description's order of groups, not the columns' (Build, Display, System): each
    // group one section.
    const results::Description expected = {{"System", "Processor", "cpu"},
                                           // Recorded since 1.0.0: unknown in its files.
                                           {"System", "Base clock", "unknown"},
                                           {"System", "Highest clock", "unknown"},
                                           {"System", "Governor or power plan", "unknown"},
                                           {"System", "Under a hypervisor", "unknown"},
                                           {"Display", "Window system", "SDL 2.26.5"},
                                           {"Display", "Video driver", "offscreen / x11"},
                                           {"Display", "Renderer", "window surface"},
                                           {"Build", "Program version", "1.0.0"}};
    EXPECT_EQ(side.description, expected);
    ASSERT_EQ(side.passes.size(), 2u);
    EXPECT_EQ(side.passes[0].first, 2432u);
    EXPECT_EQ(side.passes[1].first, 2417u);
    // A file without histograms gives empty edges and counts, not a row of zeros.
    EXPECT_TRUE(side.frame_times.edges_ms.empty());
    EXPECT_TRUE(side.frame_times.counts.empty());
}

// The middle pass is invalid and has 9 in every bin; the sums below show that none of its 9s get
// in.
TEST(ComparedRun, SumsTheHistogramsOfValidPassesOnTheFixedEdges) {
    PassResult r;
    PassValidity valid;
    PassValidity invalid;
    invalid.valid = false;
    RunDescription d;
    // r and d are shared across the calls: each call replaces frames and histogram, and every row
    // is written as pass 1.
    auto row = [&](std::uint32_t frames, const PassValidity& v,
                   std::vector<std::uint32_t> histogram) {
        r.frames = frames;
        r.histogram = std::move(histogram);
        return csv_row(d, 1, 6000, r, v) + "\n";
    };
    const Side side = compared_file(
        "new.csv", (csv_header() + "\n" +
                    row(2400, valid, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}) +
                    row(50, invalid, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}) +
                    row(2300, valid, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})));
    ASSERT_EQ(side.passes.size(), 3u);
    EXPECT_TRUE(side.passes[0].second);
    EXPECT_FALSE(side.passes[1].second);
    EXPECT_EQ(side.passes[1].first, 50u);
    // Twenty edges bound nineteen bins, matching the nineteen counts per row; the last edge is
    // kTopEdgeMs.
    const std::vector<double> edges = {0, 0.5, 1,  1.5, 2,  2.5, 3,  4,  5,   6,
                                       8, 10,  12, 15,  20, 25,  33, 50, 100, 1000};
    EXPECT_EQ(side.frame_times.edges_ms, edges);
    // Worked sums of the two valid rows, bin by bin: 1+0 = 1, 2+1 = 3, 3+0 = 3, and in the last
    // bin 4+1 = 5.
    const std::vector<std::uint64_t> counts = {1, 3, 3, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(side.frame_times.counts, counts);
}
