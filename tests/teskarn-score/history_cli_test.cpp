// The results history as a user meets it: the built scorer on SDL's offscreen driver, short
// passes, each test with a home and data folder of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/json.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

// getline drops the empty piece after a final newline, so "a\nb\n" gives two lines and empty text
// gives none.
std::vector<std::string> lines_in(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as an empty string; the killed-run test's polling relies on
// this while the output file does not exist yet.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing folder gives an empty list instead of letting directory_iterator throw, so a count of
// zero can be asserted before anything is written.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    return files;
}

// Runs the built scorer with every folder it might write to kept inside this test's own temporary
// folder.
class HistoryCliTest : public ::testing::Test {
  protected:
    // results_ is where the scorer keeps runs when given only XDG_DATA_HOME; the tests count the
    // files there.
    void SetUp() override {
        dir_ = test_support::make_temp_folder("teskarn-history-cli");
        results_ = dir_ / "data" / "teskarn-bench" / "results";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // history defaults to empty, so TESKARN_HISTORY is always set, empty when not given.
    // LOCALAPPDATA points at the same data folder as XDG_DATA_HOME, so the default history lands
    // in results_ either way.
    std::map<std::string, std::string> env(const std::string& history = "") const {
        return {{"SDL_VIDEODRIVER", "offscreen"},
                {"TESKARN_PRESENT", ""},
                {"HOME", dir_.string()},
                {"XDG_DATA_HOME", (dir_ / "data").string()},
                {"LOCALAPPDATA", (dir_ / "data").string()},
                {"TESKARN_HISTORY", history}};
    }
    test_support::ProgramOutput run(const std::vector<std::string>& args,
                                    const std::string& history = "") {
        return test_support::run_captured(test_support::built_program("teskarn-score"), args,
                                          env(history));
    }

    fs::path dir_;
    fs::path results_;
};

#ifndef _WIN32
// Three runs but only two files: the --no-history run is scored without being kept. The listing is
// a header plus two rows.
TEST_F(HistoryCliTest, EveryRunIsKeptAndListedNewestFirst) {
    auto first = run({"--pass-ms", "100", "--label", "first run"});
    ASSERT_EQ(first.status, 0) << first.err;
    // A second later, so that the dates differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto second = run({"--pass-ms", "100", "--passes", "2", "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    auto kept_out = run({"--pass-ms", "100", "--no-history"});
    ASSERT_EQ(kept_out.status, 0) << kept_out.err;
    ASSERT_EQ(files_in(results_).size(), 2u);

    const auto listed = run({"--history"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    const std::vector<std::string> lines = lines_in(listed.out);
    ASSERT_EQ(lines.size(), 3u) << listed.out;
    // The header line comes first and begins with the date column.
    EXPECT_EQ(lines[0].rfind("date ", 0), 0u) << lines[0];
    // The second run is labelled by its date; both carry their offset.
    const std::regex date_label(
        "^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d)  +\\1  +[0-9a-f]{12}  +"
        "100 ms  +\\d+\\.\\d  +\\S+  +[0-2]/2  +[0-2]$");
    // The run without a label shows its date again in the label column, which the backreference \1
    // requires. The count of valid passes runs from 0 to 2 of 2.
    EXPECT_TRUE(std::regex_match(lines[1], date_label)) << lines[1];
    const std::regex labelled(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d  +first run  +[0-9a-f]{12}  +"
        "100 ms  +\\S+  +-  +[01]/1  +[01]$");
    EXPECT_TRUE(std::regex_match(lines[2], labelled)) << lines[2];
    // Each file is whole JSON of its run.
    for (const fs::path& f : files_in(results_)) {
        const std::string text = contents(f);
        EXPECT_EQ(text.rfind("{\"format\":\"teskarn-bench result\",\"format_version\":2,", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 3), "]}\n");
    }

    // Another folder, by the environment or on the command line.
    const fs::path shared = dir_ / "shared";
    // A folder given by TESKARN_HISTORY or by --history-dir gets the run, and results_ still holds
    // only its two files.
    ASSERT_EQ(run({"--pass-ms", "100", "--label", "lab"}, shared.string()).status, 0);
    ASSERT_EQ(run({"--pass-ms", "100", "--history-dir", (dir_ / "other").string()}).status, 0);
    EXPECT_EQ(files_in(shared).size(), 1u);
    EXPECT_EQ(files_in(dir_ / "other").size(), 1u);
    EXPECT_EQ(files_in(results_).size(), 2u);
    // --history followed by a folder lists that folder instead of the default.
    const auto lab = run({"--history", shared.string()});
    ASSERT_EQ(lines_in(lab.out).size(), 2u) << lab.out;
    EXPECT_NE(lines_in(lab.out)[1].find("  lab  "), std::string::npos);
}

// The kept run's file must come through the kill untouched, and no file may be added for the
// killed one.
TEST_F(HistoryCliTest, ARunKilledMidPassLeavesNoFileAndAReadableHistory) {
    ASSERT_EQ(run({"--pass-ms", "100", "--label", "kept"}).status, 0);
    const auto before = files_in(results_);
    ASSERT_EQ(before.size(), 1u);
    test_support::Child child;
    ASSERT_TRUE(child.start(test_support::built_program("teskarn-score"),
                            {"--pass-ms", "4000", "--passes", "3", "--label", "killed"},
                            (dir_ / "out.txt").string(), (dir_ / "err.txt").string(), env()));
    // Well into the first pass: the description line is out once the window is up.
    for (int i = 0; i < 200 && contents(dir_ / "out.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(contents(dir_ / "out.txt").empty()) << contents(dir_ / "err.txt");
    // Half a second later the first 4000 ms pass is still running when the process is killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    child.kill();
    EXPECT_EQ(files_in(results_), before);
    const auto listed = run({"--history"});
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    ASSERT_EQ(lines_in(listed.out).size(), 2u);
    EXPECT_NE(listed.out.find("  kept  "), std::string::npos);
}

// Three stress passes and an HTML report. The last line is either a percentage judged stable, or
// not stable with a pass number, or unknown.
TEST_F(HistoryCliTest, StressRunsThePassesAndJudgesTheirStability) {
    const auto r =
        run({"--stress", "3", "--pass-ms", "100", "--report", (dir_ / "stress.html").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_in(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(
        lines.back(),
        std::regex("^frame-rate stability (\\d+\\.\\d %.*: (stable \\(97 % or more\\)|not stable: "
                   "pass [1-3] fell .*)|: unknown .*)$")))
        << lines.back();
    const std::string page = contents(dir_ / "stress.html");
    EXPECT_NE(page.find("<section id=\"stability\">"), std::string::npos);
    EXPECT_NE(page.find("<svg id=\"counts\""), std::string::npos);
    // The three passes are one run in the history.
    const auto listed = run({"--history"});
    ASSERT_EQ(lines_in(listed.out).size(), 2u);
    // The row's "/3 " shows the three stress passes counted together as a single run.
    EXPECT_NE(lines_in(listed.out)[1].find("/3 "), std::string::npos) << listed.out;
}

// Files as users keep them compare with two operands as with three: a stress run's saved --json
// (the two-file wording, which scripts read) and a result file re-saved by a JSON tool with its
// members sorted and indented (the comparison of runs).
TEST_F(HistoryCliTest, SavedStressOutputAndReSavedResultsCompareAsTheyAre) {
    // --no-history here leaves the plain run's file as the only one in results_, which the check
    // of kept relies on.
    const auto stress = run({"--stress", "2", "--pass-ms", "100", "--json", "--no-history"});
    ASSERT_EQ(stress.status, 0) << stress.err;
    std::ofstream(dir_ / "stress.json", std::ios::binary) << stress.out;
    const auto plain = run({"--pass-ms", "100", "--passes", "2", "--json"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::ofstream(dir_ / "plain.json", std::ios::binary) << plain.out;
    const auto two_files =
        run({"--compare", (dir_ / "stress.json").string(), (dir_ / "plain.json").string()});
    ASSERT_EQ(two_files.status, 0) << two_files.err;
    EXPECT_NE(two_files.out.find("A " + (dir_ / "stress.json").string() + ": mean "),
              std::string::npos)
        << two_files.out;

    const std::vector<fs::path> kept = files_in(results_);
    ASSERT_EQ(kept.size(), 1u);
    host::Json doc;
    host::JsonFault fault;
    ASSERT_TRUE(host::parse_json(contents(kept[0]), doc, fault)) << fault.what;
    // The kept result is written back out with two-space indentation, the way a JSON tool re-saves
    // it.
    std::ofstream(dir_ / "saved.json", std::ios::binary) << nlohmann::json(doc).dump(2) << "\n";
    const auto saved =
        run({"--compare", (dir_ / "saved.json").string(), (dir_ / "plain.json").string()});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The re-saved file is the first operand, so it becomes A and is titled as the baseline.
    EXPECT_EQ(lines_in(saved.out)[0].rfind("A (baseline): " + (dir_ / "saved.json").string(), 0),
              0u)
        << saved.out;
}
#endif

// A folder the user names must be there; a page that cannot be written is refused before the
// listing is printed.
TEST_F(HistoryCliTest, HistoryOfAMissingFolderOrToAnUnwritablePageIsRefused) {
    // Exit status 2 with nothing on standard output: the error is reported before any listing
    // starts.
    const auto missing = run({"--history", (dir_ / "nowhere").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find((dir_ / "nowhere").string() + ": no such folder"), std::string::npos)
        << missing.err;
    fs::create_directories(results_);
    // The page's folder does not exist, so the refusal comes as a single error line with no
    // listing before it.
    const auto unwritable =
        run({"--history", "--report", (dir_ / "no" / "such" / "page.html").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.out, "");
    EXPECT_EQ(lines_in(unwritable.err).size(), 1u) << unwritable.err;
}

TEST_F(HistoryCliTest, DamagedFilesAreNamedSkippedAndLeftByteForByte) {
    fs::create_directories(results_);
    const std::string good =
        "{\"format\":\"teskarn-bench result\",\"format_version\":1,\"program\":\"teskarn-score\","
        "\"date\":\"2026-12-01T10:00:00+01:00\",\"label\":\"good\",\"machine\":\"00aa\","
        "\"pass_ms\":6000,\"description\":{},\"passes\":[{\"frames\":1000,\"valid\":true,"
        "\"busy\":false}]}\n";
    // The first 90 bytes of a valid result: its JSON is cut off inside the object.
    const std::string cut = good.substr(0, 90);
    // Valid JSON, but not in the result format, so it is refused for its format rather than its
    // syntax.
    const std::string foreign = "{\"results\":[1,2,3]}";
    std::ofstream(results_ / "a-good.json", std::ios::binary) << good;
    std::ofstream(results_ / "b-cut.json", std::ios::binary) << cut;
    std::ofstream(results_ / "c-foreign.json", std::ios::binary) << foreign;
    // Named by the environment, which Windows' user folders do not follow as XDG_DATA_HOME.
    const auto listed =
        run({"--history", "--report", (dir_ / "h.html").string()}, results_.string());
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> err = lines_in(listed.err);
    ASSERT_EQ(err.size(), 2u) << listed.err;
    // A prefix test, since the parse message may go on after "not JSON".
    EXPECT_EQ(err[0].rfind("teskarn-score: skipped " + (results_ / "b-cut.json").string() +
                               ": line 1: not JSON",
                           0),
              0u)
        << err[0];
    EXPECT_EQ(err[1], "teskarn-score: skipped " + (results_ / "c-foreign.json").string() +
                          ": format: not a result of teskarn-bench");
    const std::vector<std::string> lines = lines_in(listed.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("good"), std::string::npos);
    // Skipped files are left as they were, byte for byte, and no file is added or removed.
    EXPECT_EQ(contents(results_ / "a-good.json"), good);
    EXPECT_EQ(contents(results_ / "b-cut.json"), cut);
    EXPECT_EQ(contents(results_ / "c-foreign.json"), foreign);
    EXPECT_EQ(files_in(results_).size(), 3u);
}

// Labels in Japanese and with accents, precomposed or combining, as the listing prints them on
// every system (the Windows edition too): each row as wide on a terminal as the header, though
// their bytes differ.
TEST_F(HistoryCliTest, TheListingLinesUpLabelsByTheirWidthOnScreen) {
    fs::create_directories(results_);
    const char* const labels[] = {"\xe7\x94\xb0\xe4\xb8\xad\xe3\x81\xae\xe8\xa8\x88\xe6\xb8\xac",
                                  "Caf\xc3\xa9 cr\xc3\xa8me", "Cafe\xcc\x81 cre\xcc\x80me", "plain",
                                  "twelve wide."};
    int n = 0;
    for (const char* label : labels) {
        ++n;
        // File n is dated on day n, so the listing order is fixed: the fifth file is newest and is
        // listed first.
        std::ofstream(results_ / ("r" + std::to_string(n) + ".json"), std::ios::binary)
            << "{\"format\":\"teskarn-bench result\",\"format_version\":2,\"program\":"
               "\"teskarn-score\",\"date\":\"2026-12-0"
            << n << "T10:00:00+01:00\",\"label\":\"" << label
            << "\",\"machine\":\"00aa\",\"pass_ms\":6000,\"description\":{},\"passes\":["
               "{\"frames\":1000,\"valid\":true,\"busy\":false}]}\n";
    }
    const auto listed = run({"--history"}, results_.string());
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = lines_in(listed.out);
    ASSERT_EQ(lines.size(), 6u) << listed.out;
    // The label column is as wide on screen as its widest label; each is padded to it by the
    // columns it lacks: ten columns are five wide characters, or ten letters with their accents.
    constexpr std::size_t kColumn = 12;
    // Row i holds labels[5 − i], because the listing is newest first.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string label = labels[lines.size() - 1 - i];  // newest first
        const std::size_t at = line.find(label);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(at, lines[0].find("label")) << line;
        // Screen widths: "plain" takes 5 columns and labels[4] takes 12, the column's full width;
        // the other three take 10. Each is followed by kColumn − width spaces, then two spaces and
        // the machine id's "00". For "plain" that is 7 + 2 spaces.
        const std::size_t columns = label == "plain" ? 5 : label == labels[4] ? kColumn : 10;
        EXPECT_EQ(line.substr(at + label.size(), kColumn - columns + 4),
                  std::string(kColumn - columns, ' ') + "  00")
            << line;
    }
}

// Each refused command prints one error line, writes nothing to standard output, and exits with a
// non-zero status.
TEST_F(HistoryCliTest, HistoryAndCompareRefuseWhatTheyCannotDo) {
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--history", "--passes", "2"}, "--history cannot be combined"},
        {{"--compare", "a"}, "two or more runs"},
        {{"--compare", "a", "b", "--label", "x"}, "--compare cannot be combined"},
        {{"--stress", "1"}, "--stress wants a whole number from 2"},
        {{"--stress", "--passes", "3"}, "leave out --passes"},
        {{"--label", ""}, "needs a non-empty value"},
        {{"--compare", "nothing", "here", "too"}, "cannot open nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        const std::vector<std::string> err = lines_in(r.err);
        ASSERT_EQ(err.size(), 1u) << r.err;
        EXPECT_NE(err[0].find(c.mentions), std::string::npos) << err[0];
    }
    // None of the refused commands created the default history folder.
    EXPECT_FALSE(fs::exists(results_));
}

}  // namespace
