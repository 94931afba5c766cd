// The stress test's verdict on literal counts: the lowest valid pass over the highest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stress.h"

namespace {

// Stability is the lowest valid pass divided by the highest, in percent, cut to one decimal rather
// than rounded, and it is stable at 97 % or more. For example, 970/1000 = 97.0 is stable, while
// 969/1000 = 96.9 is not. A fall is given in frames and as a percent of the highest pass: 31/1000
// = 3.1 %.
TEST(Stress, StabilityIsTheLowestValidPassOverTheHighest) {
    const struct {
        const char* name;
        // The initializers give frames, then validity, then an optional busy flag, then the other
        // programs' share in percent. Where the share is absent, the line says "more than a
        // quarter" instead.
        std::vector<StressPass> passes;
        // known is false when fewer than two passes are valid, and stable is then false as well.
        bool known, stable;
        // 1-based pass numbers of the lowest and highest valid passes. They are checked only when
        // known is true.
        std::size_t lowest, highest;
        std::string line;
    } cases[] = {
        {"exactly 97 %",
         {{1000, true}, {990, true}, {970, true}},
         true,
         true,
         3,
         1,
         "frame-rate stability 97.0 % (lowest pass 3: 970 frames, highest pass 1: 1000): stable "
         "(97 % or more)"},
        {"just below",
         {{990, true}, {969, true}, {1000, true}},
         true,
         false,
         2,
         3,
         "frame-rate stability 96.9 % (lowest pass 2: 969 frames, highest pass 3: 1000): not "
         "stable: pass 2 fell 31 frames (3.1 %) below pass 3 (stable is 97 % or more); it was "
         "not busy"},
        // 96.97 % rounds to 97.0 but is not stable: the figure is cut, not rounded.
        {"a hair below",
         {{3300, true}, {3200, true}},
         true,
         false,
         2,
         1,
         "frame-rate stability 96.9 % (lowest pass 2: 3200 frames, highest pass 1: 3300): not "
         "stable: pass 2 fell 100 frames (3.0 %) below pass 1 (stable is 97 % or more); it was "
         "not busy"},
        // A fall on a busy machine is said to be one: the other programs may have made it.
        {"the pass that fell was busy",
         {{1000, true}, {900, true, true, 62.5}},
         true,
         false,
         2,
         1,
         "frame-rate stability 90.0 % (lowest pass 2: 900 frames, highest pass 1: 1000): not "
         "stable: pass 2 fell 100 frames (10.0 %) below pass 1 (stable is 97 % or more); it was "
         "busy: other programs used 62.5 % of the processors"},
        {"busy, its share unknown",
         {{1000, true}, {900, true, true}},
         true,
         false,
         2,
         1,
         "frame-rate stability 90.0 % (lowest pass 2: 900 frames, highest pass 1: 1000): not "
         "stable: pass 2 fell 100 frames (10.0 %) below pass 1 (stable is 97 % or more); it was "
         "busy: other programs used more than a quarter of the processors"},
        {"some of the passes that fell were busy",
         {{1000, true, true, 30},
          {950, true, true, 40},
          {960, true},
          {900, true, true, 55},
          {975, true, true, 30},
          {10, false, true, 90}},
         true,
         false,
         4,
         1,
         "frame-rate stability 90.0 % (lowest pass 4: 900 frames, highest pass 1: 1000): not "
         "stable: pass 4 fell 100 frames (10.0 %) below pass 1 (stable is 97 % or more); 2 of the "
         "3 passes that fell were busy (other programs used more than a quarter of the "
         "processors): passes 2, 4"},
        {"none of them busy",
         {{1000, true, true, 30}, {950, true}, {960, true}},
         true,
         false,
         2,
         1,
         "frame-rate stability 95.0 % (lowest pass 2: 950 frames, highest pass 1: 1000): not "
         "stable: pass 2 fell 50 frames (5.0 %) below pass 1 (stable is 97 % or more); none of "
         "the passes that fell was busy"},
        {"a pass that does not count is left out",
         {{1000, true}, {10, false}, {980, true}},
         true,
         true,
         3,
         1,
         "frame-rate stability 98.0 % (lowest pass 3: 980 frames, highest pass 1: 1000): stable "
         "(97 % or more)"},
        {"one valid pass",
         {{1000, true}, {900, false}},
         false,
         false,
         1,
         1,
         "frame-rate stability: unknown (fewer than two valid passes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked through for "some busy": the valid passes are 1000, 950, 960, 900 and 975. The
        // passes below 97 % of 1000 fell, namely 2, 3 and 4, while 975 did not. Passes 2 and 4 are
        // busy. The busy flag on pass 1 does not count because it is the highest, and pass 6 is
        // invalid and so left out.
        const Stability s = stability_of(c.passes);
        EXPECT_EQ(s.known, c.known);
        EXPECT_EQ(s.stable, c.stable);
        if (c.known) {
            EXPECT_EQ(s.lowest, c.lowest);
            EXPECT_EQ(s.highest, c.highest);
        }
        EXPECT_EQ(stability_line(s), c.line);
    }
}

// The verdict's JSON names the passes that fell and the busy ones among them.
TEST(Stress, JsonNamesThePassesThatFellAndTheBusyOnes) {
    // The percent is written with two decimals, 90.00. fell_passes and busy_fell_passes list pass
    // numbers as in the line.
    EXPECT_EQ(stability_json(stability_of(
                  {{1000, true}, {950, true, true, 40}, {960, true}, {900, true, true, 55}})),
              "{\"stability_percent\":90.00,\"stable\":false,\"lowest_pass\":4,"
              "\"lowest_frames\":900,\"highest_pass\":1,\"highest_frames\":1000,"
              "\"fell_passes\":[2,3,4],\"busy_fell_passes\":[2,4]}");
    // 990 is 99 % of 1000, so nothing fell and both lists are empty, even though pass 2 was busy.
    EXPECT_EQ(stability_json(stability_of({{1000, true}, {990, true, true, 40}})),
              "{\"stability_percent\":99.00,\"stable\":true,\"lowest_pass\":2,"
              "\"lowest_frames\":990,\"highest_pass\":1,\"highest_frames\":1000,"
              "\"fell_passes\":[],\"busy_fell_passes\":[]}");
    // With a single valid pass there is no ratio, so both members are null and the pass members
    // are left out.
    EXPECT_EQ(stability_json(stability_of({{1000, true}})),
              "{\"stability_percent\":null,\"stable\":null}");
}

// with_stability inserts the verdict as a section into an HTML page.
TEST(Stress, TheReportSaysItBeforeItsCharts) {
    const Stability s = stability_of({{1000, true}, {900, true}});
    const std::string page = with_stability(
        "<body><h1>t</h1><h2>Scores</h2><table></table><h2>Passes</h2><svg/>"
        "</body>",
        s);
    // The section's closing tag ends one character before the Passes heading. The verdict
    // therefore sits after the scores table and before the pass charts.
    EXPECT_EQ(page.find("<h2>Passes</h2>"), page.find("</section>") + 11) << page;
    // 900/1000 is 90 %, so the section is marked unstable.
    EXPECT_NE(page.find("class=\"verdict-unstable\""), std::string::npos);
    EXPECT_NE(page.find("pass 2 fell 100 frames (10.0 %) below pass 1"), std::string::npos);
}

}  // namespace
