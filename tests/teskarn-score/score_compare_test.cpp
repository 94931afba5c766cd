// --compare's arithmetic on literal counts: means, the difference in percent, Welch's t, its
// degrees of freedom and p-value (expected values worked out independently, by numerical
// integration of the t density), and the printed verdict.
#include "results/compare.h"
#include "results/compare_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace results;

// Checks student_t_two_sided_p three ways. For 1 and 2 degrees of freedom it is compared with
// closed forms. At the tables' 97.5 % points the p-value must come out at 0.05. Two rows carry
// values worked out on their own: the first matches the "faster, little noise" case below, and the
// last shows that a fractional df is accepted.
TEST(ScoreCompare, TwoSidedPOfStudentsT) {
    struct Case {
        // t is the statistic, df the degrees of freedom (not always whole), p the expected
        // two-sided p-value and tolerance the allowed absolute error. The table rows get 5e-5
        // because their t is given to only three decimals.
        double t, df, p, tolerance;
    };
    // At t 0 the whole density lies beyond |t|, so p is exactly 1 whatever df is.
    const Case cases[] = {
        {0, 7, 1, 1e-12},
        {1, 1, 0.5, 1e-9},                     // 1 - 2/pi * atan(1)
        {-1, 1, 0.5, 1e-9},                    // the sign does not matter
        {1, 2, 1 - 1 / std::sqrt(3.0), 1e-9},  // 1 - t / sqrt(2 + t^2)
        {12.706, 1, 0.05, 5e-5},               // the tables' 97.5 % points
        {2.571, 5, 0.05, 5e-5},
        {2.228, 10, 0.05, 5e-5},
        {2.042, 30, 0.05, 5e-5},
        {6.123724, 4, 0.003602, 1e-6},
        {0.739483, 2.030670, 0.535618, 1e-6},
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one EXPECT.
        SCOPED_TRACE(testing::Message() << "t " << c.t << ", df " << c.df);
        EXPECT_NEAR(student_t_two_sided_p(c.t, c.df), c.p, c.tolerance);
    }
}

// Worked through for the first case: A {100,102,98} has mean 100 and sample standard deviation 2
// (squares 0+4+4 = 8, divided by 2), and B has mean 110 with the same spread. The percent is
// (110-100)/100 = 10. Welch's t is 10/sqrt(4/3+4/3) = 6.1237. Its df is (8/3)^2 / (2*(4/3)^2/2) =
// 4. The sign of t follows B - A, and the percent is taken relative to A's mean, so the reversed
// case gives -10/110 = -9.0909.
TEST(ScoreCompare, MeansDifferenceAndVerdictOfLiteralCounts) {
    struct Case {
        const char* what;
        // Frame counts of each pass in file A and in file B.
        std::vector<std::uint32_t> a, b;
        // "same shift, much noise" has spread 20 on each side, so t is 5/sqrt(800/3) = 0.3062.
        // "unequal sizes" has A mean 1000 and B mean 3190/3 = 1063.333, which gives 6.3333 %.
        double percent, t, df, p;
        // Here beyond_noise is true for p 0.0036 and false for 0.0848 and 0.775, which fits the 5
        // % level the printed verdict names.
        bool beyond;
    };
    const Case cases[] = {
        {"faster, little noise",
         {100, 102, 98},
         {110, 112, 108},
         10.0,
         6.123724,
         4,
         0.003602,
         true},
        {"slower, little noise",
         {110, 112, 108},
         {100, 102, 98},
         -9.090909,
         -6.123724,
         4,
         0.003602,
         true},
        {"same shift, much noise",
         {100, 120, 80},
         {105, 125, 85},
         5.0,
         0.306186,
         4,
         0.774738,
         false},
        // 6 % faster and B's range lies above A's, but three noisy passes do not show it.
        {"unequal sizes and spreads",
         {1000, 1010, 990, 1005, 995},
         {1030, 1100, 1060},
         6.333333,
         3.077150,
         2.122489,
         0.084826,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every count given is a counted pass, so the pass totals below are simply the sizes of
        // the vectors.
        const Comparison r = compare_counts(c.a, c.b);
        EXPECT_EQ(r.passes_a, c.a.size());
        EXPECT_EQ(r.passes_b, c.b.size());
        EXPECT_TRUE(r.has_percent);
        EXPECT_NEAR(r.difference_percent, c.percent, 1e-6);
        EXPECT_TRUE(r.testable);
        EXPECT_NEAR(r.t, c.t, 1e-6);
        EXPECT_NEAR(r.df, c.df, 1e-6);
        EXPECT_NEAR(r.p, c.p, 1e-6);
        EXPECT_EQ(r.beyond_noise, c.beyond);
    }
}

// With a single pass on A there is no sample variance, so no test can be made. The percent still
// comes out: B's mean is 205, and (205-100)/100 = 105.
TEST(ScoreCompare, EdgesWithoutNoiseOrPasses) {
    // One pass a side: no spread to judge by.
    Comparison r = compare_counts({100}, {200, 210});
    EXPECT_FALSE(r.testable);
    EXPECT_FALSE(r.beyond_noise);
    EXPECT_NEAR(r.difference_percent, 105.0, 1e-9);
    // No spread at all: any difference is beyond it, none is not.
    r = compare_counts({100, 100}, {101, 101});
    EXPECT_TRUE(r.testable);
    EXPECT_TRUE(r.beyond_noise);
    EXPECT_EQ(r.p, 0);
    // With zero spread and equal means, p is exactly 1.
    r = compare_counts({100, 100}, {100, 100});
    EXPECT_FALSE(r.beyond_noise);
    EXPECT_EQ(r.p, 1);
    // A's mean 0: no percentage.
    r = compare_counts({0, 0}, {5, 7});
    // A's mean is 0, so a percentage would divide by zero. Element 2 of the lines, the difference
    // line after the A and B lines, says so in words and still gives B's mean of 6 as +6.0.
    EXPECT_FALSE(r.has_percent);
    EXPECT_EQ(comparison_lines(r, "a", "b")[2],
              "difference B - A: +6.0 frames (no percentage: A's mean is 0)");
}

// The standard deviation's percent is taken relative to each file's own mean: 2/100 = 2.0 % and
// 2/110 = 1.8 %. The verdict rounds t to two decimals, df to one and p to three (0.003602 becomes
// 0.004).
TEST(ScoreCompare, PrintedLines) {
    const std::vector<std::string> expected = {
        "A a.csv: mean 100.0 frames over 3 passes, spread 98-102 (standard deviation 2.0, 2.0 %)",
        "B b.csv: mean 110.0 frames over 3 passes, spread 108-112 (standard deviation 2.0, 1.8 %)",
        "difference B - A: +10.0 frames (10.0 % above A)",
        "Welch's t-test, two-sided, at the 5 % level: t = 6.12, 4.0 degrees of freedom, p = "
        "0.004: the difference is larger than the noise",
    };
    EXPECT_EQ(comparison_lines(compare_counts({100, 102, 98}, {110, 112, 108}), "a.csv", "b.csv"),
              expected);
    const auto noisy =
        comparison_lines(compare_counts({100, 120, 80}, {105, 125, 85}), "a.csv", "b.csv");
    // When the result is within the noise there are still four lines, with the verdict as the
    // last.
    ASSERT_EQ(noisy.size(), 4u);
    EXPECT_EQ(noisy[2], "difference B - A: +5.0 frames (5.0 % above A)");
    EXPECT_EQ(noisy[3],
              "Welch's t-test, two-sided, at the 5 % level: t = 0.31, 4.0 degrees of freedom, p "
              "= 0.775: the difference is within the noise");
    // One pass on each side still gives four lines. The fourth says why no test is made, and 90 -
    // 100 is said as 10.0 % below.
    const auto single = comparison_lines(compare_counts({100}, {90}), "a.csv", "b.csv");
    ASSERT_EQ(single.size(), 4u);
    EXPECT_EQ(single[2], "difference B - A: -10.0 frames (10.0 % below A)");
    // Said in words, rounded as shown: never "0.0 % above".
    const struct {
        std::vector<std::uint32_t> a, b;
        const char* words;
    } relative[] = {
        {{1000}, {785}, "21.5 % below A"},          {{1000}, {1030}, "3.0 % above A"},
        {{10000}, {10004}, "the same as A"},        {{10000}, {9996}, "the same as A"},
        {{0}, {5}, "no percentage: A's mean is 0"},
    };
    // The second argument is the label used in the words, "A" here.
    for (const auto& r : relative)
        EXPECT_EQ(relative_text(compare_counts(r.a, r.b), "A"), r.words) << r.words;
    EXPECT_EQ(single[3],
              "Welch's t-test, two-sided, at the 5 % level: needs at least 2 passes in each "
              "file; cannot tell whether the difference is larger than the noise");
}

// Facts appear only when they differ. version and data_sha256 agree, so they are left out.
// present_thread is listed even though it is equal in both files, because each file holds two
// values for it. revision is recorded only by B, as an empty string. That makes 3 facts, each
// printed under its label.
TEST(ScoreCompare, NamesTheFactsThatDiffer) {
    results::Run a, b;
    a.description = {{"version", {"1.0.0"}},
                     {"driver", {"x11"}},
                     {"data_sha256", {"aa"}},
                     {"present_thread", {"on", "off"}}};
    b.description = {{"version", {"1.0.0"}},
                     {"driver", {"offscreen"}},
                     {"data_sha256", {"aa"}},
                     {"present_thread", {"on", "off"}},
                     {"revision", {""}}};
    const std::vector<std::string> expected = {
        "Description: 3 facts differ between the files (or within one):",
        "  Video driver: A x11, B offscreen",
        // Passes of both settings in each file: not like with like either.
        "  Present thread: A on and off, B on and off",
        "  Source revision: A does not record it, B (empty)",
    };
    EXPECT_EQ(description_difference_lines(a, b), expected);
    // One fact alone is said in the singular.
    results::Run one_a, one_b;
    one_a.description = {{"version", {"1.0.0"}}, {"driver", {"x11"}}};
    one_b.description = {{"version", {"1.0.0"}}, {"driver", {"offscreen"}}};
    EXPECT_EQ(
        description_difference_lines(one_a, one_b),
        (std::vector<std::string>{"Description: 1 fact differs between the files (or within one):",
                                  "  Video driver: A x11, B offscreen"}));
    // The last fact, present_thread, is dropped from A, and B becomes a copy of A. Every remaining
    // fact then has a single equal value, which gives the agreeing line.
    a.description.pop_back();
    b.description = a.description;
    EXPECT_EQ(
        description_difference_lines(a, b),
        std::vector<std::string>{"Description: the two files agree in every fact they record"});
}

// The two-file comparison's lines around its verdict: passes left out and busy ones said, a file
// with nothing to compare refused after them.
TEST(ScoreCompare, SaysHowManyPassesItLeftOutAndWhichWereBusy) {
    // Builds a run whose name follows its form. A frame count of 99 marks that pass busy, which
    // lets the test choose which pass is busy.
    auto run_of = [](std::vector<std::pair<std::uint32_t, Checked>> passes, Form form) {
        NamedRun named{form == Form::csv ? "a.csv" : "b.json", "", {}};
        named.run.form = form;
        named.run.pass_ms = 6000;
        for (const auto& [frames, valid] : passes) {
            Pass p;
            p.frames = frames;
            p.valid = valid;
            p.busy = frames == 99 ? Checked::yes : Checked::no;
            named.run.passes.push_back(p);
        }
        return named;
    };
    // A has one valid pass (100) and one invalid pass (5). B has two valid passes, 99 (busy) and
    // 98, and three invalid ones.
    const NamedRun a = run_of({{100, Checked::yes}, {5, Checked::no}}, Form::csv);
    const NamedRun b = run_of({{99, Checked::yes},
                               {1, Checked::no},
                               {2, Checked::no},
                               {3, Checked::no},
                               {98, Checked::yes}},
                              Form::json_lines);
    EXPECT_TRUE(takes_two_file_wording({a, b}));
    const TwoFileText t = two_file_text(a, b);
    // An empty refusal means the comparison goes on to its lines.
    EXPECT_EQ(t.refusal, "");
    ASSERT_EQ(t.lines.size(), 7u);
    // Singular and plural follow the counts: 1 pass, 3 passes.
    EXPECT_EQ(t.lines[1], "Ignored, as not valid: 1 pass of A, 3 passes of B");
    EXPECT_EQ(t.lines[2],
              "Busy, counted but likely low (other programs used more than a quarter of the "
              "processors): 0 passes of A, 1 pass of B");
    // rfind at position 0 is a prefix test. A's mean of 100 over 1 pass shows the invalid 5 is
    // kept out of the mean.
    EXPECT_EQ(t.lines[3].rfind("A a.csv: mean 100.0 frames over 1 passes", 0), 0u) << t.lines[3];
    // A baseline with no valid pass: the facts and what was left out, then the refusal.
    const NamedRun none = run_of({{5, Checked::no}}, Form::csv);
    const TwoFileText refused = two_file_text(none, b);
    EXPECT_EQ(refused.refusal, "a.csv: none of its passes is valid; nothing to compare");
    // The facts and the left-out line still come, 3 lines in all, before the refusal.
    EXPECT_EQ(refused.lines.size(), 3u);
}

}  // namespace
