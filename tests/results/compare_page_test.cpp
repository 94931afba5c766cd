// The comparison page of runs, each against the first: the runs' figures, the difference and
// the test's verdict in words, the busy passes, the descriptions side by side with the
// differences marked and counted, and the frame-time distributions overlaid.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "results/page_compare.h"
#include "support/page_check.h"

namespace {

using page_check::occurrences;
using results::Checked;
using results::NamedRun;

struct PassSpec {
    std::uint32_t frames;
    Checked valid = Checked::yes;
    Checked busy = Checked::no;
};

// A run of the passes given, the frame times of its bins (upper edges in µs, the last bin
// without one) counted in its first pass.
NamedRun run_of(const std::string& name, std::vector<results::Fact> facts,
                const std::vector<PassSpec>& passes, std::vector<std::uint32_t> edges_us,
                std::vector<std::uint32_t> counts) {
    NamedRun r{name, name, {}};
    r.run.pass_ms = 6000;
    r.run.description = std::move(facts);
    r.run.histogram_edges_us = std::move(edges_us);
    for (const PassSpec& s : passes) {
        results::Pass p;
        p.frames = s.frames;
        p.valid = s.valid;
        p.busy = s.busy;
        r.run.passes.push_back(p);
    }
    if (!r.run.passes.empty()) r.run.passes.front().histogram = std::move(counts);
    return r;
}

// A: 90 %, 9 % and 1 % of its frames in 1-2, 2-3 and 3-4 ms; B: 50 %, 40 % and 10 %.
NamedRun run_a(std::vector<std::uint32_t> counts = {0, 900, 90, 10, 0}) {
    return run_of("idle <a>.csv",
                  {{"cpu", {"Fast"}}, {"memory", {"8 GB"}}, {"data_sha256", {"abc"}}},
                  {{100}, {110}, {900, Checked::no}}, {1000, 2000, 3000, 4000}, std::move(counts));
}

NamedRun run_b(const std::vector<PassSpec>& passes = {{121}, {132}}) {
    return run_of("busy.csv", {{"cpu", {"Fast"}}, {"kernel", {"6.1"}}, {"data_sha256", {"abd"}}},
                  passes, {1000, 2000, 3000, 4000}, {0, 500, 400, 100, 0});
}

TEST(ComparePage, DescriptionsSideBySideWithTheDifferencesMarkedAndCounted) {
    const std::string page = results::compare_page({run_a(), run_b()});
    EXPECT_HAS(page, "<td class=\"value\">idle &lt;a&gt;.csv</td>");
    EXPECT_HAS(page, "<p id=\"description-differences\">3 lines differ (marked).</p>");
    EXPECT_HAS(page,
               "<tr class=\"group\"><th colspan=\"3\">System</th></tr>\n"
               "<tr><th>Processor</th><td class=\"value\">Fast</td><td class=\"value\">Fast</td>"
               "</tr>\n<tr class=\"differs\"><th>Memory</th><td class=\"value\">8 GB</td><td "
               "class=\"value empty\">not given</td></tr>\n"
               "<tr class=\"differs\"><th>Kernel</th><td class=\"value empty\">not given</td>"
               "<td class=\"value\">6.1</td></tr>\n"
               "<tr class=\"group\"><th colspan=\"3\">Data</th></tr>\n"
               "<tr class=\"differs\"><th>Data SHA-256</th><td class=\"value\">abc</td><td "
               "class=\"value\">abd</td></tr>\n");
    EXPECT_HAS(page,
               "<li>B: Memory: (not recorded) (baseline: 8 GB); Data SHA-256: abd (baseline: "
               "abc); Kernel: 6.1 (baseline: not recorded)</li>");
    NamedRun one = run_a();
    one.run.description = {{"cpu", {"Fast"}}, {"kernel", {"6.1"}}, {"data_sha256", {"abd"}}};
    EXPECT_HAS(results::compare_page({one, run_b()}),
               "<p id=\"description-differences\">The descriptions are the same.</p>");
    one.run.description[1].values = {"6.2"};
    EXPECT_HAS(results::compare_page({one, run_b()}),
               "<p id=\"description-differences\">1 line differs (marked).</p>");
}

TEST(ComparePage, ScoresOfValidPassesTheirVerdictAndTheirChart) {
    const std::string page = results::compare_page({run_a(), run_b()});
    EXPECT_HAS(page,
               "<td>6000 ms</td><td>2/3</td><td>0</td><td>105.0</td><td>7.1</td>"
               "<td>100-110</td><td class=\"value\">baseline</td>");
    EXPECT_HAS(page,
               "<td>6000 ms</td><td>2/2</td><td>0</td><td>126.5</td><td>7.8</td>"
               "<td>121-132</td><td class=\"value\">+21.5&#160;frames (20.5&#160;% above A)</td>");
    // The verdict the command line prints: 105.0 (sd 7.07) against 126.5 (sd 7.78), two each.
    EXPECT_HAS(page,
               "<li>B: B's mean is 20.5 % above A's. Welch&#39;s t-test, two-sided, at the 5 % "
               "level: t = 2.89, 2.0 degrees of freedom");
    EXPECT_LACKS(page, "id=\"busy\"");
    EXPECT_EQ(occurrences(page, "<circle class=\"pass\""), 4u);
    EXPECT_EQ(occurrences(page, "<circle class=\"pass invalid\""), 1u);
    EXPECT_HAS(page, "data-mean=\"105.0\"");
    EXPECT_HAS(page, "data-mean=\"126.5\"");

    // Below A in words; B's busy pass counted and said.
    const std::string below = results::compare_page(
        {run_a(),
         run_b({{80, Checked::yes, Checked::yes}, {85}, {70, Checked::no, Checked::yes}})});
    EXPECT_HAS(below, "B's mean is 21.4 % below A's.");
    EXPECT_HAS(below,
               "<td>2/3</td><td class=\"busy\">1</td><td>82.5</td><td>3.5</td>"
               "<td>80-85</td>");
    EXPECT_HAS(below,
               "<p id=\"busy\" class=\"busy\">Busy: 0 of A's and 1 of B's valid passes ran while "
               "other programs used more than a quarter of the processors (ringed on the chart); "
               "their counts are likely low.</p>");

    // One valid pass has no spread: a dash stands in the standard deviation's place, and the
    // test cannot be made.
    const std::string one = results::compare_page({run_a(), run_b({{121}, {40, Checked::no}})});
    EXPECT_HAS(one, "<td>1/2</td><td>0</td><td>121.0</td><td>&#8212;</td><td>121-121</td>");
    EXPECT_HAS(one, "needs 2 or more valid passes a side");
}

TEST(ComparePage, DistributionsOverlaidOnALogShareAxis) {
    // The axis spans 1 % to 100 % (two decades over 240 px), the width 0 to 4 ms (724 px from
    // x = 60): the bin beyond 4 ms holds nothing and is not drawn.
    const std::string page = results::compare_page({run_a(), run_b()});
    EXPECT_HAS(page,
               "<path class=\"distribution\" data-file=\"0\" d=\"M60.0 274.0L60.0 274.0"
               "H241.0L241.0 39.5H422.0L422.0 159.5H603.0L603.0 274.0H784.0V274.0\"");
    EXPECT_EQ(occurrences(page, "<path class=\"distribution\""), 2u);
    EXPECT_HAS(page, "% of each file's frames per 1.000 ms");
    EXPECT_HAS(page, "<li>A: 1000 frames</li>");

    // B binned twice as finely below 2 ms: shares per 0.5 ms, its 2-4 ms bin (10 %) at 2.5 %
    // per 0.5 ms, on an axis from 0.1 % (A's 3-4 ms bin: 0.5 %) to 100 %: three decades.
    NamedRun b = run_b();
    b.run.histogram_edges_us = {500, 1000, 1500, 2000, 4000};
    b.run.passes.front().histogram = {0, 0, 500, 400, 100, 0};
    const std::string finer = results::compare_page({run_a(), b});
    EXPECT_HAS(finer, "per 0.500 ms");
    EXPECT_HAS(finer, "L422.0 162.2H784.0V274.0\"");
}

TEST(ComparePage, TheChartEndsWhere999PerMilleOfTheFramesAre) {
    // 99.9 % of A's frames are in by the end of 2-3 ms; its one frame of 3-4 ms lies right of
    // the chart and is said.
    NamedRun none = run_b();
    none.run.histogram_edges_us.clear();
    EXPECT_HAS(results::compare_page({run_a({0, 9989, 10, 1, 0}), none}),
               "<li>A: 10000 frames, 1 of them (0.01 %) slower than 3.000 ms, right of the "
               "chart</li>\n<li>B: no frame times recorded</li>");
    // Exactly 99.9 % by the end of 1-2 ms: the chart ends there, the ten frames after it said.
    EXPECT_HAS(results::compare_page({run_a({0, 9990, 9, 1, 0}), none}),
               "<li>A: 10000 frames, 10 of them (0.10 %) slower than 2.000 ms, right of the "
               "chart</li>");
    // A's 1 % of 3-4 ms is within the 99.9 %: the chart reaches 4 ms.
    EXPECT_HAS(results::compare_page({run_a(), none}), "<li>A: 1000 frames</li>");
}

TEST(ComparePage, ARunWithoutFrameTimesIsSaidAndLeftOut) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> edges_us;
        std::vector<std::uint32_t> counts;
        Checked first_pass;
    };
    const Case cases[] = {
        {"no bins (1.0.0)", {}, {}, Checked::yes},
        {"no frame counted", {1000, 2000, 3000, 4000}, {0, 0, 0, 0, 0}, Checked::yes},
        {"frames only in a pass that is not valid",
         {1000, 2000, 3000, 4000},
         {0, 9, 0, 0, 0},
         Checked::no},
    };
    for (const Case& c : cases) {
        NamedRun a = run_a(c.counts);
        a.run.histogram_edges_us = c.edges_us;
        a.run.passes.front().valid = c.first_pass;
        const std::string page = results::compare_page({a, run_b()});
        EXPECT_HAS(page, "<li>A: no frame times recorded</li>") << c.what;
        EXPECT_EQ(occurrences(page, "<path class=\"distribution\""), 1u) << c.what;
    }
}

}  // namespace
