// --compare of any number of runs, each named as a user names it: a label in the history, a CSV
// results file, the lines of --json. Literal counts; the figures below are worked by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "results/compare_text.h"
#include "results/history.h"
#include "results/operand.h"
#include "run_record.h"
#include "score_report.h"
#include "support/platform.h"
#include "teskarn-score/short_run.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder; the history is its "history" subfolder, so the CSV and
// JSON files written directly in the folder stay outside the history.
class CompareRunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_support::make_temp_folder("teskarn-compare");
        history_ = (dir_ / "history").string();
    }
    // The throwing form of remove_all, so a folder that cannot be removed shows up as an error
    // instead of passing silently.
    void TearDown() override { fs::remove_all(dir_); }

    // A run of `counts` (all valid) kept in the history under `label`.
    void keep(const std::string& label, const std::string& date,
              const std::vector<std::uint32_t>& counts) {
        // Only frames is set on each Pass; the comparison reports these passes as valid and not
        // busy, so the defaults are enough.
        std::vector<results::Pass> passes;
        for (const std::uint32_t c : counts) {
            results::Pass p;
            p.frames = c;
            passes.push_back(p);
        }
        // 6000 is the pass length the CSV and JSON rows below are also written with, so all three
        // runs compare at the same length.
        results::Run r = run_record(short_run(), 6000, label, date, passes);
        // A fixed machine id, so that the first heading line of a comparison can be matched
        // exactly.
        r.machine = "0123456789abcdef";
        std::string path, error;
        // A fatal assertion here ends only keep, not the calling test, which then goes on without
        // this run.
        ASSERT_TRUE(write_result_file(history_, r, path, error)) << error;
    }

    // Operands are resolved in order against the history. One that find_run cannot resolve is
    // recorded as a failure and left out of the comparison rather than stopping the test.
    std::vector<std::string> compare(const std::vector<std::string>& operands) {
        std::vector<results::NamedRun> runs;
        for (const std::string& o : operands) {
            results::Expected<results::NamedRun> run = results::find_run(o, history_);
            EXPECT_TRUE(run) << results::error_text(run.error());
            if (run) runs.push_back(*run);
        }
        return results::compare_runs_lines(runs);
    }

    fs::path dir_;
    std::string history_;
};

// Worked figures. A has 1000, 1010 and 990: mean 1000, squared deviations 200, 200/2 = 100, so the
// standard deviation is 10. B has 1100, 1110 and 1090: mean 1100, deviation 10. C has 950, 940,
// 960 and 950: mean 950, 200/3 ≈ 66.7, deviation ≈ 8.2.
TEST_F(CompareRunsTest, ThreeRunsFromALabelACsvAndJsonLines) {
    keep("baseline", "2026-12-01T10:00:00+01:00", {1000, 1010, 990});
    const fs::path csv = dir_ / "b.csv";
    {
        std::ofstream out(csv);
        out << csv_header() << "\n";
        PassResult r;
        r.date = "2026-12-02T10:00:00+01:00";
        for (const std::uint32_t frames : {1100u, 1110u, 1090u}) {
            r.frames = frames;
            PassValidity v;
            // The busy pass still counts as valid: the summary gives 3 valid of 3 with 1 busy, and
            // its mean of 1100 includes 1090.
            v.busy = frames == 1090;
            out << csv_row(short_run(), 1, 6000, r, v) << "\n";
        }
    }
    const fs::path json = dir_ / "c.jsonl";
    {
        RunDescription d = short_run();
        // Only C's driver differs from the history's run, which is what produces the "Video
        // driver: x11 (baseline: offscreen)" line.
        d.driver = "x11";
        std::ofstream out(json);
        PassResult r;
        int pass = 0;
        for (const std::uint32_t frames : {950u, 940u, 960u, 950u}) {
            r.frames = frames;
            PassValidity v;
            v.busy = frames == 940;
            out << json_pass(d, ++pass, 6000, r, v) << "\n";
        }
    }
    const std::vector<std::string> lines = compare({"baseline", csv.string(), json.string()});
    // Two lines for A, four for B (heading, summary, one differs line, comparison) and five for C
    // (two differs lines): 2 + 4 + 5 = 11.
    ASSERT_EQ(lines.size(), 11u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0],
              "A (baseline): baseline, 2026-12-01T10:00:00+01:00, machine 0123456789abcdef");
    EXPECT_EQ(lines[1], "  3 valid of 3 passes; mean 1000.0 frames, standard deviation 10.0");
    // A results file's run is dated by its first pass.
    EXPECT_EQ(lines[2], "B: " + csv.string() + ", 2026-12-02T10:00:00+01:00");
    EXPECT_EQ(lines[3],
              "  3 valid of 3 passes, 1 busy (others used the processors); mean 1100.0 frames, "
              "standard deviation 10.0");
    // 1.0.0's columns name the presenter as "renderer", which the history's files do not keep.
    EXPECT_EQ(lines[4], "  differs: Renderer: window surface (baseline: not recorded)");
    // rfind at 0 is a prefix test. Welch's t: (1100 − 1000) / √(100/3 + 100/3) = 100 / 8.165 ≈
    // 12.25. df = 66.7² / (33.3²/2 + 33.3²/2) = 4.0. 100 above 1000 is 10.0 %.
    EXPECT_EQ(lines[5].rfind("  +100.0 frames against A (10.0 % above A); Welch's t-test: beyond "
                             "the noise (t = 12.25, df = 4.0, p = 0.000)",
                             0),
              0u)
        << lines[5];
    EXPECT_EQ(lines[6], "C: " + json.string());
    EXPECT_EQ(lines[7],
              "  4 valid of 4 passes, 1 busy (others used the processors); mean 950.0 frames, "
              "standard deviation 8.2");
    EXPECT_EQ(lines[8], "  differs: Video driver: x11 (baseline: offscreen)");
    EXPECT_EQ(lines[9], "  differs: Renderer: window surface (baseline: not recorded)");
    // Worked figures: −50 / √(66.7/4 + 100/3) = −50 / √50 ≈ −7.07. df = 2500 / (16.7²/3 + 33.3²/2)
    // ≈ 2500 / 648 ≈ 3.9. The prefix stops before p's last digit, so that digit is left free.
    EXPECT_EQ(lines[10].rfind("  -50.0 frames against A (5.0 % below A); Welch's t-test: beyond "
                              "the noise (t = -7.07, df = 3.9, p = 0.00",
                              0),
              0u)
        << lines[10];
}

// Three runs are kept, two of them under the same label "two", so that a label which names more
// than one run can be refused.
TEST_F(CompareRunsTest, RunsAreFoundByLabelOrFileAndAmbiguityIsRefused) {
    keep("one", "2026-12-01T10:00:00Z", {100, 101});
    keep("two", "2026-12-02T10:00:00Z", {100, 99});
    keep("two", "2026-12-03T10:00:00Z", {98, 97});
    const results::Expected<results::History> h = results::read_history(history_, true);
    ASSERT_TRUE(h);
    ASSERT_EQ(h->runs.size(), 3u);

    // A history file's own name is accepted as an operand, and the run's source is that file's
    // full path.
    results::Expected<results::NamedRun> by_file = results::find_run(h->runs[0].name, history_);
    ASSERT_TRUE(by_file) << results::error_text(by_file.error());
    EXPECT_EQ(by_file->run, h->runs[0].run);
    EXPECT_EQ(by_file->source, h->runs[0].path);
    // The label "one" resolves to runs[2]: in this list, the run with the earliest date comes
    // third.
    results::Expected<results::NamedRun> by_label = results::find_run("one", history_);
    ASSERT_TRUE(by_label) << results::error_text(by_label.error());
    EXPECT_EQ(by_label->run, h->runs[2].run);
    const struct {
        std::string operand;
        std::string error;
    } refused[] = {
        {"two", "the label 'two' names 2 runs"},
        {"three", "cannot open three: no such file, nor a run of that label"},
        {dir_.string(), dir_.string() + " is a folder"},
    };
    // Each error is checked as a prefix, because the message may go on after it.
    for (const auto& r : refused) {
        const results::Expected<results::NamedRun> run = results::find_run(r.operand, history_);
        ASSERT_FALSE(run) << r.operand;
        EXPECT_EQ(results::error_text(run.error()).rfind(r.error, 0), 0u)
            << results::error_text(run.error());
    }
    // A damaged file of the history named by its name: why it was passed over, not "no such
    // file".
    std::ofstream(fs::path(history_) / "20261204T100000-x-0.json") << "{\"format\":";
    // The file holds only the start of a JSON object. Named directly, it is reported with its full
    // path in the history and the parse fault, not as a missing file.
    const results::Expected<results::NamedRun> damaged =
        results::find_run("20261204T100000-x-0.json", history_);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(results::error_text(damaged.error())
                  .rfind((fs::path(history_) / "20261204T100000-x-0.json").string() +
                             ": line 1: not JSON",
                         0),
              0u)
        << results::error_text(damaged.error());
    // Letters run A to Z for indexes 0 to 25, then two letters begin, so index 26 is "AA".
    EXPECT_EQ(results::run_letter(0), "A");
    EXPECT_EQ(results::run_letter(25), "Z");
    EXPECT_EQ(results::run_letter(26), "AA");
}

}  // namespace
