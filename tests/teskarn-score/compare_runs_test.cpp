// --compare of any number of runs, each named as a user names it: a label in the history, a CSV
// results file, the lines of --json. Literal counts; the figures below are worked by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "compare_runs.h"
#include "run_history.h"
#include "score_report.h"
#include "support/platform.h"
#include "teskarn-score/short_run.h"

namespace {

namespace fs = std::filesystem;

class CompareRunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_support::make_temp_folder("teskarn-compare");
        history_ = (dir_ / "history").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A run of `counts` (all valid) kept in the history under `label`.
    void keep(const std::string& label, const std::string& date,
              const std::vector<std::uint32_t>& counts) {
        std::vector<ResultPass> passes;
        for (const std::uint32_t c : counts) {
            ResultPass p;
            p.frames = c;
            passes.push_back(p);
        }
        ResultRecord r = run_record(short_run(), 6000, label, date, passes);
        r.machine = "0123456789abcdef";
        std::string path, error;
        ASSERT_TRUE(write_result_file(history_, r, path, error)) << error;
    }

    std::vector<std::string> compare(const std::vector<std::string>& operands) {
        std::vector<ComparedRun> runs;
        for (const std::string& o : operands) {
            ComparedRun run;
            std::string error;
            EXPECT_TRUE(load_compared_run(o, history_, run, error)) << error;
            runs.push_back(run);
        }
        return compare_runs_lines(runs);
    }

    fs::path dir_;
    std::string history_;
};

TEST_F(CompareRunsTest, ThreeRunsFromALabelACsvAndJsonLines) {
    keep("baseline", "2026-12-01T10:00:00+01:00", {1000, 1010, 990});
    const fs::path csv = dir_ / "b.csv";
    {
        std::ofstream out(csv);
        out << csv_header() << "\n";
        PassResult r;
        for (const std::uint32_t frames : {1100u, 1110u, 1090u}) {
            r.frames = frames;
            PassValidity v;
            v.busy = frames == 1090;
            out << csv_row(short_run(), 1, 6000, r, v) << "\n";
        }
    }
    const fs::path json = dir_ / "c.jsonl";
    {
        RunDescription d = short_run();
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
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "A (baseline): baseline, 2026-12-01T10:00:00+01:00, machine 0123456789abcdef");
    EXPECT_EQ(lines[1], "  3 valid of 3 passes; mean 1000.0 frames, standard deviation 10.0");
    EXPECT_EQ(lines[2], "B: " + csv.string());
    EXPECT_EQ(lines[3],
              "  3 valid of 3 passes, 1 busy (others used the processors); mean 1100.0 frames, "
              "standard deviation 10.0");
    // 1.0.0's columns name the presenter as "renderer", which the history's files do not keep.
    EXPECT_EQ(lines[4], "  differs: Renderer: window surface (baseline: not recorded)");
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
    EXPECT_EQ(lines[9].rfind("  -50.0 frames against A (5.0 % below A); Welch's t-test: beyond "
                             "the noise (t = -7.07, df = 3.9, p = 0.00",
                             0),
              0u)
        << lines[9];
}

TEST_F(CompareRunsTest, RunsAreFoundByLabelOrFileAndAmbiguityIsRefused) {
    keep("one", "2026-12-01T10:00:00Z", {100, 101});
    keep("two", "2026-12-02T10:00:00Z", {100, 99});
    keep("two", "2026-12-03T10:00:00Z", {98, 97});
    std::vector<HistoryRun> runs;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(read_history(history_, runs, skipped, error));
    ASSERT_EQ(runs.size(), 3u);

    ComparedRun run;
    ASSERT_TRUE(load_compared_run(runs[0].name, history_, run, error)) << error;
    EXPECT_EQ(run.date, "2026-12-03T10:00:00Z");
    ASSERT_TRUE(load_compared_run("one", history_, run, error)) << error;
    EXPECT_EQ(run.passes.size(), 2u);
    EXPECT_FALSE(load_compared_run("two", history_, run, error));
    EXPECT_NE(error.find("the label 'two' names 2 runs"), std::string::npos) << error;
    EXPECT_FALSE(load_compared_run("three", history_, run, error));
    EXPECT_NE(error.find("cannot open three"), std::string::npos) << error;
    EXPECT_FALSE(load_compared_run(dir_.string(), history_, run, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_EQ(run_letter(0), "A");
    EXPECT_EQ(run_letter(25), "Z");
    EXPECT_EQ(run_letter(26), "AA");
}

}  // namespace
