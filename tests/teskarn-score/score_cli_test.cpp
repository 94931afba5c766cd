// teskarn-score as a user runs it: the built program on SDL's offscreen driver, short passes.
// Its refusals and --compare need no measurement and run on Windows as well; there the passes
// are measured in a real window, under Wine and Xvfb, by the code-page and end-to-end tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/json.h"
#include "host/system_info.h"
#include "results/json_values.h"
#include "results/machine_facts.h"
#include "score_report.h"
#include "support/platform.h"
#include "teskarn-score/short_run.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<std::string> busy;  // the busy-machine warnings, kept apart: the load varies
};

// Splits on '\n' with getline, so a trailing newline adds no empty last line, empty text gives no
// lines, and a '\r' before a newline stays in its line.
std::vector<std::string> lines_in(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Each test gets a folder of its own under the system's temporary folder; run() points the
// program's home and data folders there, so a test never reads or writes the user's results.
class TeskarnScoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders, and remove_all first clears anything a finished process with the same id left
        // behind.
        dir_ = fs::temp_directory_path() /
               ("teskarn-score-test-" + std::to_string(test_support::process_id()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the built teskarn-score with the given arguments and a fixed environment: the video
    // driver from driver_, and the home, data and local folders all inside dir_.
    Outcome run(const std::vector<std::string>& args) {
        // An empty TESKARN_PRESENT is the default way of presenting; the user's folders are
        // the test's own.
        const std::string home = (dir_ / "home").string();
        const test_support::ProgramOutput p =
            test_support::run_captured(test_support::built_program("teskarn-score"), args,
                                       {{"SDL_VIDEODRIVER", driver_},
                                        {"TESKARN_PRESENT", ""},
                                        {"HOME", home},
                                        {"XDG_DATA_HOME", home + "/data"},
                                        {"LOCALAPPDATA", home + "/local"},
                                        {"TESKARN_HISTORY", ""}});
        // Only the exit status and standard output are taken as they are; the loop below sorts
        // standard error into err and busy.
        Outcome o{p.status, lines_in(p.out), {}, {}};
        for (const std::string& line : lines_in(p.err))
            (line.rfind("teskarn-score: Busy machine: ", 0) == 0 ? o.busy : o.err).push_back(line);
        return o;
    }

    // Set by SetUp before any run(); every path a test builds lies under it.
    fs::path dir_;
    // A test may change this before calling run(), as the --compare test does to show that a
    // command never opens a window.
    std::string driver_ = "offscreen";
};

#ifndef _WIN32
// Passes measured on SDL's offscreen driver.
std::vector<std::string> lines_of(const fs::path& file) {
    // If the file cannot be opened the stream fails at once and the result is empty.
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A flat JSON object of numbers and strings, as teskarn-score writes them; empty if malformed.
std::map<std::string, std::string> parse_flat_json(const std::string& text) {
    // Values are kept as their raw text: a string keeps its quotes and escapes, so callers compare
    // f["driver"] with "\"offscreen\"" but f["format"] with "3".
    std::map<std::string, std::string> fields;
    // One member: a lowercase key, a colon, then a quoted string, an integer or decimal, true,
    // false, null, or an array or object taken up to its first closing bracket or brace, and last
    // the comma or brace that follows, caught as group 3.
    static const std::regex member(
        R"re(\s*"([a-z_0-9]+)"\s*:\s*("(?:[^"\\]|\\.)*"|-?[0-9]+(?:\.[0-9]+)?|true|false|null|\[[^\]]*\]|\{[^}]*\})\s*(,|\}))re");
    // An empty or one-character text, or one not opening with '{', is refused at once.
    if (text.size() < 2 || text.front() != '{') return {};
    std::size_t at = 1;
    std::smatch m;
    // match_continuous ties each match to the start of rest, so any text between members that the
    // pattern does not cover makes the whole object empty instead of being skipped. Even "{}"
    // comes back empty, as it holds no member.
    while (at < text.size()) {
        const std::string rest = text.substr(at);
        if (!std::regex_search(rest, m, member, std::regex_constants::match_continuous)) return {};
        // A key seen twice keeps its last value.
        fields[m[1]] = m[2];
        at += static_cast<std::size_t>(m.length(0));
        // The closing brace must be the last character. For {"a":1,"b":"x"} the matches end at 7
        // and then 15, the text's size, giving a as 1 and b as "x" with its quotes.
        if (m[3] == "}") return at == text.size() ? fields : std::map<std::string, std::string>{};
    }
    // The text ran out before any closing brace.
    return {};
}

// Two passes of 300 ms with --json, so the run is short; every check below reads the program's own
// lines.
TEST_F(TeskarnScoreTest, JsonPassesCarryEveryFieldAndTheRatioOfTheirCount) {
    const Outcome r = run({"--json", "--passes", "2", "--pass-ms", "300"});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    ASSERT_EQ(r.out.size(), 4u);  // description, two passes, mean and spread
    // Standard output is JSON alone: every line one object.
    for (const std::string& line : r.out) {
        // Each line must parse as a whole with the library's parser. The flat parser below is used
        // only for the members it can read.
        host::Json object;
        host::JsonFault fault;
        EXPECT_TRUE(host::parse_json(line, object, fault)) << fault.what << ": " << line;
        EXPECT_TRUE(object.is_object()) << line;
    }
    // The description first, an object of its own, dated with the offset.
    const std::regex iso8601(
        "\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}\"");
    // The description line is cut where its "description" member begins and closed with a brace,
    // so parse_flat_json sees only the flat members before it.
    auto head = parse_flat_json(r.out[0].substr(0, r.out[0].find(",\"description\":")) + "}");
    // A number, so it has no quotes; the date pattern, by contrast, includes the quotes.
    EXPECT_EQ(head["format"], "3");
    EXPECT_TRUE(std::regex_match(head["date"], iso8601)) << head["date"];
    // TESKARN_VERSION is pasted into the literal. Each fact is looked for as a substring anywhere
    // in the line, and the platform only by its prefix.
    for (const char* fact : {"\"version\":\"" TESKARN_VERSION "\"", "\"platform\":\"SDL 2.",
                             "\"driver\":\"offscreen\"", "\"data_default\":\"yes\""})
        EXPECT_NE(r.out[0].find(fact), std::string::npos) << fact << " in " << r.out[0];
    // The machine's clock, governor and hypervisor: what the system says of this machine, in
    // the description and in every pass.
    const std::vector<results::Fact> machine = results::machine_description(host::machine_facts());
    // Each machine fact is written out as the program should write it, with the same quoting
    // helper, and must appear word for word in the description and in both pass lines; the summary
    // line is not searched.
    for (const results::Fact& m : machine) {
        const std::string member =
            "\"" + m.key + "\":" + results::json_quoted(results::fact_text(m));
        for (const std::string& line : {r.out[0], r.out[1], r.out[2]})
            EXPECT_NE(line.find(member), std::string::npos) << member << " in " << line;
    }

    // The frame counts of the two passes, in order, for the summary check after the loop.
    std::vector<long> counts;
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(r.out[pass]);
        auto f = parse_flat_json(r.out[pass]);
        // An unparseable pass line stops the test here, before the lookups below can insert empty
        // values.
        ASSERT_FALSE(f.empty());
        for (const char* key : {"frames",
                                "ratio",
                                "whole",
                                "draw_median_us",
                                "draw_p99_us",
                                "present_median_us",
                                "present_p99_us",
                                "frame_median_us",
                                "frame_p99_us",
                                "driver",
                                "renderer",
                                "cpu",
                                "os",
                                "kernel",
                                "memory",
                                "screen",
                                "revision",
                                "compiler",
                                "build_type",
                                "cpu_path",
                                "present_path",
                                "present_thread",
                                "reasons",
                                "busy",
                                "others_share",
                                "display_server_share",
                                "check_ms",
                                "frame_histogram"}) {
            // These keys are only required to be present once; most of their values are not looked
            // at.
            EXPECT_EQ(f.count(key), 1u) << key;
        }
        // Frames of the right picture, on the window, in a pass the clocks agree on.
        EXPECT_EQ(f["valid"], "true");
        // The raw text of an empty array.
        EXPECT_EQ(f["reasons"], "[]");
        // 64 lowercase hex digits within quotes.
        EXPECT_TRUE(std::regex_match(f["data_sha256"], std::regex("\"[0-9a-f]{64}\"")))
            << f["data_sha256"];
        EXPECT_EQ(f["data_default"], "\"yes\"");
        EXPECT_EQ(f["pass"], std::to_string(pass));
        EXPECT_EQ(f["format"], "3");
        EXPECT_TRUE(std::regex_match(f["date"], iso8601)) << f["date"];
        // A percent with one decimal, as in the CSV.
        EXPECT_TRUE(std::regex_match(f["others_share"], std::regex("[0-9]{1,3}\\.[0-9]")))
            << f["others_share"];
        EXPECT_EQ(f["driver"], "\"offscreen\"");
        // With a second processor the measured pass converts on a second thread wherever the
        // run measures that faster.
        EXPECT_EQ(f["renderer"], std::thread::hardware_concurrency() >= 2
                                     ? "\"window surface + present thread where faster\""
                                     : "\"window surface\"");
        // stol reads the number's raw text; the assert above ensures the line was parsed.
        const long frames = std::stol(f["frames"]);
        EXPECT_GE(frames, 1);
        EXPECT_EQ(std::stol(f["timed_frames"]), frames);  // nothing counted went untimed
        // The ratio as the report gives it for this count (checked with literal counts in
        // score_report_test), and its whole part.
        const std::string ratio = ratio_text(static_cast<std::uint32_t>(frames));
        EXPECT_EQ(f["ratio"], "\"" + ratio + "\"");
        // The whole part is the ratio text up to its first '.', written as a number without
        // quotes; a ratio of 0.83 has a whole part of 0.
        EXPECT_EQ(f["whole"], ratio.substr(0, ratio.find('.')));
        // A median never above its 99th percentile, for drawing and for presenting alike.
        EXPECT_LE(std::stod(f["draw_median_us"]), std::stod(f["draw_p99_us"]));
        EXPECT_LE(std::stod(f["present_median_us"]), std::stod(f["present_p99_us"]));
        counts.push_back(frames);
    }
    // The fourth line sums up the passes: their number, least and greatest count, and mean.
    auto last = parse_flat_json(r.out[3]);
    ASSERT_FALSE(last.empty()) << r.out[3];
    EXPECT_EQ(last["passes"], "2");
    EXPECT_EQ(std::stol(last["min"]), std::min(counts[0], counts[1]));
    EXPECT_EQ(std::stol(last["max"]), std::max(counts[0], counts[1]));
    // The plain average of the two counts: 100 and 102 give 101.0. EXPECT_DOUBLE_EQ allows for
    // rounding in the last places.
    EXPECT_DOUBLE_EQ(std::stod(last["mean"]), (counts[0] + counts[1]) / 2.0);
}

TEST_F(TeskarnScoreTest, WithoutJsonPrintsTheScoreMessageLineByLine) {
    // No --passes is given, so the number of passes is the program's default.
    const Outcome r = run({"--pass-ms", "200"});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out.size(), 5u);  // header and the four lines of the box, one of them empty
    std::smatch m;
    // The second line must be the score line and nothing else; its digits, caught in m[1], are the
    // count that the box below must be built from.
    ASSERT_TRUE(std::regex_match(r.out[1], m, std::regex("測定スコア＝([0-9]+)"))) << r.out[1];
    // The box's lines for the printed count (checked with literal counts in score_report_test).
    const std::vector<std::string> box =
        score_message_lines(static_cast<std::uint32_t>(std::stoul(m[1])));
    EXPECT_EQ(std::vector<std::string>(r.out.begin() + 1, r.out.end()), box);
}

TEST_F(TeskarnScoreTest, ResultsFileGetsOneHeaderAndARowPerPass) {
    const std::string csv = (dir_ / "results.csv").string();
    const Outcome first =
        run({"--json", "--passes", "2", "--pass-ms", "100", "--results-file", csv});
    ASSERT_EQ(first.status, 0);
    const Outcome second = run({"--pass-ms", "100", "--results-file", csv});
    ASSERT_EQ(second.status, 0);
    const std::vector<std::string> rows = lines_of(csv);
    ASSERT_EQ(rows.size(), 4u);
    // The header must begin with these columns in this order, since the checks below read pass,
    // frames, ratio and driver by position: 6, 8, 9 and 3.
    EXPECT_EQ(
        rows[0].rfind("time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,", 0),
        0u)
        << rows[0];
    // Splits a CSV row on commas outside double quotes, dropping the quotes themselves: a,"b,c"
    // gives a and b,c. A doubled quote toggles twice and leaves nothing.
    const auto columns = [](const std::string& row) {
        std::vector<std::string> out;
        std::string field;
        bool quoted = false;
        for (char c : row) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                out.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        // The field after the last comma, so n commas give n+1 fields and an empty row gives one
        // empty field.
        out.push_back(field);
        return out;
    };
    const std::vector<std::string> header = columns(rows[0]);
    // Every row, from either run, must be as wide as the header.
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(columns(rows[i]).size(), header.size()) << rows[i];
    // The rows of the first run hold the counts its JSON reported, pass by pass.
    for (int pass = 1; pass <= 2; ++pass) {
        // first.out[pass] skips the description line, just as rows[pass] skips the header.
        auto f = parse_flat_json(first.out[pass]);
        const std::vector<std::string> row = columns(rows[pass]);
        EXPECT_EQ(row[6], std::to_string(pass));
        EXPECT_EQ(row[8], f["frames"]);
        // The CSV field has lost its quotes in columns(); the JSON value keeps them.
        EXPECT_EQ("\"" + row[9] + "\"", f["ratio"]);
        EXPECT_EQ(row[3], "offscreen");
    }
}

#endif  // !_WIN32

TEST_F(TeskarnScoreTest, HelpAndVersionNeedNoArchive) {
    // --help must succeed even though --data names a folder that does not exist.
    const Outcome help = run({"--help", "--data", (dir_ / "nowhere").string()});
    EXPECT_EQ(help.status, 0);
    std::string text;
    for (const auto& l : help.out) text += l + "\n";
    EXPECT_NE(text.find("--pass-ms"), std::string::npos);
    EXPECT_NE(text.find("for testing only"), std::string::npos);
    // Each edition names what it has: the Windows one has no SDL, no offscreen driver and no
    // TESKARN_PRESENT, but reads TESKARN_PRESENT_THREADS.
    struct Mention {
        const char* text;
        bool on_linux, on_windows;
    };
    const Mention mentions[] = {
        {"TESKARN_PRESENT=", true, false},
        {"offscreen", true, false},
        {"SDL", true, false},
        {"TESKARN_PRESENT_THREADS=", true, true},
        {"Windows desktop", false, true},
        // The scorer measures in a window on Windows: never "without a desktop" there; each
        // edition names its own results folder and not the other's.
        {"without a desktop", true, false},
        {"$XDG_DATA_HOME/teskarn-bench/results", true, false},
        {"%LOCALAPPDATA%\\TESKARN Bench\\results", false, true},
    };
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    for (const Mention& m : mentions) {
        // Presence and absence are both checked: text meant for the other edition must not appear
        // either.
        const bool wanted = kWindows ? m.on_windows : m.on_linux;
        EXPECT_EQ(text.find(m.text) != std::string::npos, wanted) << m.text << " in\n" << text;
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.out.size(), 1u);
    // The version line is the program name and TESKARN_VERSION, pasted together as literals.
    EXPECT_EQ(version.out[0], "teskarn-score " TESKARN_VERSION);
}

// Every refusal: a non-zero status, nothing on standard output, one line on standard error.
void expect_one_line_refusal(const Outcome& r, const std::string& mentions) {
    // Any non-zero status passes here; callers that need a particular one check it themselves.
    EXPECT_NE(r.status, 0);
    // The streamed message is only built when the check fails, that is when out has a line, so
    // front() then has one to return.
    EXPECT_TRUE(r.out.empty()) << r.out.front();
    ASSERT_EQ(r.err.size(), 1u);
    // The single line must start with the program's name and a colon.
    EXPECT_EQ(r.err[0].rfind("teskarn-score: ", 0), 0u) << r.err[0];
    EXPECT_NE(r.err[0].find(mentions), std::string::npos) << r.err[0];
}

TEST_F(TeskarnScoreTest, BadCommandLinesAreRefusedInOneLine) {
    // Each command line and the text its one error line must contain.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--passes", "0"}, "--passes"},
        {{"--passes", "2x"}, "--passes"},
        {{"--passes"}, "--passes"},
        {{"--pass-ms", "-5"}, "--pass-ms"},
        {{"--json=yes"}, "--json"},
        {{"--results-file", ""}, "--results-file"},
        {{"extra"}, "extra"},
        {{"--compare", "a.csv"}, "--compare"},
        {{"--compare", "a.csv", "b.csv", "--label", "x"}, "--compare"},
        {{"--passes", "3", "--compare", "a.csv", "b.csv"}, "--compare"},
        {{"--history", "--json"}, "--history"},
    };
    // All runs share the fixture's environment; every one must be refused without measuring
    // anything.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        expect_one_line_refusal(run(c.args), c.mentions);
    }
}

TEST_F(TeskarnScoreTest, MissingOrDamagedArchiveIsRefusedInOneLine) {
    // The real archive from the build folder; the cases below are made from it, so they start as a
    // genuine archive does.
    std::ifstream real(TESKARN_BINARY_DIR "/data.le7", std::ios::binary);
    const std::string archive((std::istreambuf_iterator<char>(real)),
                              std::istreambuf_iterator<char>());
    // Large enough that cutting it in half and flipping bytes still leave a file of some size.
    ASSERT_GT(archive.size(), 1000u);
    std::string flipped = archive;
    // Every seventh byte from offset 16 on is inverted; the first 16 bytes stay as they were.
    for (std::size_t i = 16; i < flipped.size(); i += 7)
        flipped[i] = static_cast<char>(~flipped[i]);
    const struct {
        const char* name;
        std::string contents;  // no file at all when "-"
    } cases[] = {
        {"missing", "-"},
        {"empty", ""},
        {"not-an-archive", std::string(4096, 'x')},
        {"cut-short", archive.substr(0, archive.size() / 2)},
        {"damaged", flipped},
    };
    // Each case gets a folder of its own with the archive under its usual name, and the one error
    // line must give that full path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / c.name;
        fs::create_directories(folder);
        // The temporary stream writes the contents and closes at the end of the statement, before
        // the program runs.
        if (c.contents != "-") std::ofstream(folder / "data.le7", std::ios::binary) << c.contents;
        expect_one_line_refusal(run({"--data", folder.string(), "--pass-ms", "10"}),
                                (folder / "data.le7").string());
    }
    // --data naming a path that does not exist and is not a folder; the error must name it.
    expect_one_line_refusal(run({"--data", (dir_ / "other.bin").string()}), "other.bin");
}

TEST_F(TeskarnScoreTest, UnwritableResultsFileIsRefusedBeforeMeasuring) {
    // Folders that do not exist, so the file cannot be created; the refusal leaves standard output
    // empty.
    expect_one_line_refusal(run({"--results-file", (dir_ / "no" / "such" / "r.csv").string()}),
                            "r.csv");
}

// Writes a results file of the given counts as --results-file does.
void write_results(const fs::path& file, const std::vector<std::uint32_t>& counts,
                   std::uint32_t pass_ms = 6000) {
    // The header, then one row per count with passes numbered from 1. Each row has a default
    // PassResult apart from its frames and a default PassValidity, and 6000 ms passes unless told
    // otherwise.
    std::ofstream out(file);
    out << csv_header() << "\n";
    // One description shared by every row, so within a file no fact differs from row to row.
    const RunDescription run = short_run();
    int pass = 0;
    for (const std::uint32_t c : counts) {
        PassResult r;
        r.frames = c;
        out << csv_row(run, ++pass, pass_ms, r, PassValidity{}) << "\n";
    }
}

TEST_F(TeskarnScoreTest, CompareReadsTwoResultsFilesWithoutWindowOrArchive) {
    const std::string a = (dir_ / "a.csv").string();
    const std::string b = (dir_ / "b.csv").string();
    // Means of 100.0 and 110.0: a difference of +10.0 frames, which is 10.0 % of A.
    write_results(a, {100, 102, 98});
    write_results(b, {110, 112, 108});
    driver_ = "no-such-driver";  // a measurement could not start with it
    const Outcome r = run({"--compare", a, b});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    // Not even a warning: neither a window nor the archive was needed.
    EXPECT_TRUE(r.err.empty()) << r.err.front();
    ASSERT_EQ(r.out.size(), 5u);
    EXPECT_EQ(r.out[0], "Description: the two files agree in every fact they record");
    // Only the start of each line is checked; what follows the pass count is left free.
    EXPECT_EQ(r.out[1].rfind("A " + a + ": mean 100.0 frames over 3 passes", 0), 0u) << r.out[1];
    EXPECT_EQ(r.out[2].rfind("B " + b + ": mean 110.0 frames over 3 passes", 0), 0u) << r.out[2];
    EXPECT_EQ(r.out[3], "difference B - A: +10.0 frames (10.0 % above A)");
    EXPECT_NE(r.out[4].find("Welch's t-test"), std::string::npos) << r.out[4];
    EXPECT_NE(r.out[4].find("larger than the noise"), std::string::npos) << r.out[4];
}

// A file of 1.0.0 against one of this version with a pass that did not count: the facts that
// differ or only one records come first, then the passes left out, then the verdict.
TEST_F(TeskarnScoreTest, CompareNamesWhatDiffersAndLeavesOutInvalidPasses) {
    const fs::path old_file = dir_ / "old.csv";
    // The older, 17-column header and two passes of 100 and 102 frames, a mean of 101.0.
    std::ofstream(old_file)
        << "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,"
           "frame_median_us,frame_p99_us,draw_median_us,draw_p99_us,present_median_us,"
           "present_p99_us\n"
           "2026-12-01T10:00:00Z,1.0.0,SDL 2.26.5,offscreen,window surface,CPU,1,6000,100,0.83,0,"
           "1.000,2.000,1.000,2.000,1.000,2.000\n"
           "2026-12-01T10:00:06Z,1.0.0,SDL 2.26.5,offscreen,window surface,CPU,2,6000,102,0.85,0,"
           "1.000,2.000,1.000,2.000,1.000,2.000\n";
    // The new file's driver differs from the old one's, while its cpu is set to match.
    RunDescription d = short_run();
    d.driver = "x11";
    d.cpu = "CPU";
    PassValidity invalid;
    invalid.valid = false;
    const fs::path new_file = dir_ / "new.csv";
    {
        std::ofstream out(new_file);
        out << csv_header() << "\n";
        PassResult r;
        // All three rows are written as pass 1. The 5-frame row is marked invalid and left out, so
        // B's mean is that of 110 and 112, 111.0.
        for (const std::uint32_t frames : {110u, 5u, 112u}) {
            r.frames = frames;
            out << csv_row(d, 1, 6000, r, frames == 5 ? invalid : PassValidity{}) << "\n";
        }
    }
    const fs::path page_path = dir_ / "cmp.html";
    const Outcome r =
        run({"--compare", old_file.string(), new_file.string(), "--report", page_path.string()});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    // The page lays the two descriptions side by side, the driver marked as differing, and
    // draws B's invalid pass hollow.
    std::ifstream in(page_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<tr class=\"differs\"><th>Video driver</th><td "
                              "class=\"value\">offscreen</td><td class=\"value\">x11</td></tr>"),
              std::string::npos);
    EXPECT_NE(text.str().find("<circle class=\"pass invalid\""), std::string::npos);
    ASSERT_GE(r.out.size(), 5u);
    // The differing facts are listed first, one line each, after this count.
    EXPECT_EQ(r.out[0], "Description: 16 facts differ between the files (or within one):");
    EXPECT_EQ(r.out[1], "  Video driver: A offscreen, B x11");
    // The old header has no os column, while the new file records an empty value.
    EXPECT_EQ(r.out[2], "  Operating system: A does not record it, B (empty)");
    // The line naming the passes left out may fall anywhere after the list of facts; the two mean
    // lines must come right after it.
    const auto ignored =
        std::find(r.out.begin(), r.out.end(), "Ignored, as not valid: 0 passes of A, 1 pass of B");
    ASSERT_NE(ignored, r.out.end());
    EXPECT_EQ(
        (ignored + 1)->rfind("A " + old_file.string() + ": mean 101.0 frames over 2 passes", 0),
        0u);
    EXPECT_EQ(
        (ignored + 2)->rfind("B " + new_file.string() + ": mean 111.0 frames over 2 passes", 0),
        0u);
}

TEST_F(TeskarnScoreTest, CompareRefusesWhatIsNotAResultsFile) {
    // Its commas are counted to build a row of exactly the header's width.
    const std::string header = csv_header();
    const fs::path good = dir_ / "good.csv";
    write_results(good, {100, 101});
    const struct {
        const char* name;
        std::string contents;  // no file at all when "-"
        const char* mentions;
    } cases[] = {
        {"missing.csv", "-", "cannot open"},
        {"empty.csv", "", "empty"},
        {"other.csv", "name,score\nx,1\n", "row 1 is not the header"},
        {"count.csv",
         csv_header() + "\n" +
             std::string(static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')),
                         ',') +
             "\n",
         "row 2: frames: '' is not a whole number"},
        {"not-json.json", "{\"pass\":1,\n", "line 1: not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = dir_ / c.name;
        if (c.contents != "-") std::ofstream(bad) << c.contents;
        // The bad file is given once as A and once as B; the error must name it either way, and
        // the status is always 2.
        for (const bool first : {true, false}) {
            const Outcome r =
                run({"--compare", (first ? bad : good).string(), (first ? good : bad).string()});
            expect_one_line_refusal(r, bad.string());
            EXPECT_NE(r.err[0].find(c.mentions), std::string::npos) << r.err[0];
            EXPECT_EQ(r.status, 2);
        }
    }
    // A folder is said to be one.
    const fs::path folder = dir_ / "results";
    fs::create_directories(folder);
    const Outcome r_folder = run({"--compare", folder.string(), good.string()});
    expect_one_line_refusal(r_folder, folder.string() + " is a folder, not a results file");
    EXPECT_EQ(r_folder.status, 2);
    // Counts of passes of another length measure something else.
    const fs::path short_passes = dir_ / "short.csv";
    // Passes of 300 ms against the 6000 ms of good.csv.
    write_results(short_passes, {10, 11}, 300);
    const Outcome r = run({"--compare", good.string(), short_passes.string()});
    expect_one_line_refusal(r, "cannot be compared");
    EXPECT_EQ(r.status, 2);
}

// --compare --json: the comparison as one JSON document alone on standard output, here of a
// history file written before the machine facts against a results file that records them.
TEST_F(TeskarnScoreTest, CompareAsJsonIsOneDocumentWithTheFactsThatDiffer) {
    const fs::path old_file = dir_ / "old.json";
    // A format-2 history file: its description records only the cpu, and its three passes count
    // 100, 102 and 98, a mean of 100.0.
    std::ofstream(old_file)
        << "{\"format\":\"teskarn-bench result\",\"format_version\":2,\"program\":"
           "\"teskarn-score\",\"date\":\"2026-12-01T10:00:00+01:00\",\"label\":\"old\","
           "\"machine\":\"m\",\"pass_ms\":6000,\"description\":{\"cpu\":\"Some CPU\"},"
           "\"histogram_edges_us\":[],\"passes\":["
           "{\"pass\":1,\"frames\":100,\"valid\":true,\"busy\":false},"
           "{\"pass\":2,\"frames\":102,\"valid\":true,\"busy\":false},"
           "{\"pass\":3,\"frames\":98,\"valid\":true,\"busy\":false}]}\n";
    // The new file records three machine facts. Its passes of 110, 112 and 108 give a mean of
    // 110.0, 10 frames above the old one.
    RunDescription d = short_run();
    d.machine.base_mhz = 2400;
    d.machine.power_policy = "performance (acpi-cpufreq)";
    d.machine.hypervisor = host::Hypervisor::none;
    const fs::path new_file = dir_ / "new.csv";
    {
        std::ofstream out(new_file);
        out << csv_header() << "\n";
        PassResult r;
        for (const std::uint32_t frames : {110u, 112u, 108u}) {
            r.frames = frames;
            out << csv_row(d, 1, 6000, r, PassValidity{}) << "\n";
        }
    }
    const fs::path page_path = dir_ / "cmp.html";
    const Outcome r = run({"--compare", old_file.string(), new_file.string(), "--json", "--report",
                           page_path.string()});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    EXPECT_TRUE(r.err.empty()) << r.err.front();
    ASSERT_EQ(r.out.size(), 1u);
    host::Json doc;
    host::JsonFault fault;
    ASSERT_TRUE(host::parse_json(r.out[0], doc, fault)) << fault.what << ": " << r.out[0];
    EXPECT_EQ(doc["format"], "teskarn-bench comparison");
    ASSERT_EQ(doc["runs"].size(), 2u);
    EXPECT_EQ(doc["runs"][0]["source"], old_file.string());
    EXPECT_EQ(doc["runs"][0]["label"], "old");
    EXPECT_EQ(doc["runs"][1]["figures"]["counted"], host::Json({110, 112, 108}));
    EXPECT_EQ(doc["runs"][1]["against_baseline"]["difference_frames"], 10.0);
    EXPECT_EQ(doc["runs"][1]["against_baseline"]["welch"]["beyond_noise"], true);
    // The old file's machine facts are unknown, the new one's what it recorded.
    host::Json machine = host::Json::array();
    for (const auto& [key, label, value] :
         {std::tuple{"base_clock", "Base clock", "2400 MHz"},
          std::tuple{"power_policy", "Governor or power plan", "performance (acpi-cpufreq)"},
          std::tuple{"hypervisor", "Under a hypervisor", "no"}})
        machine.push_back(
            {{"key", key}, {"label", label}, {"value", value}, {"baseline", "unknown"}});
    host::Json differs = doc["runs"][1]["differs"];
    // The erase-remove idiom keeps only the entries for the three machine facts, in the order the
    // document gives them, so other facts that differ do not matter here.
    differs.erase(std::remove_if(differs.begin(), differs.end(),
                                 [](const host::Json& f) {
                                     const std::string key = f["key"];
                                     return key != "base_clock" && key != "power_policy" &&
                                            key != "hypervisor";
                                 }),
                  differs.end());
    // On failure the whole differs array is printed, indented.
    EXPECT_EQ(differs, machine) << doc["runs"][1]["differs"].dump(1);
    // The page is written as without --json, the facts in its descriptions.
    std::ifstream in(page_path, std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_NE(page.str().find("Governor or power plan"), std::string::npos);
    // The lines for people say the same.
    const Outcome text = run({"--compare", old_file.string(), new_file.string()});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(std::find(text.out.begin(), text.out.end(),
                        "  differs: Base clock: 2400 MHz (baseline: unknown)"),
              text.out.end())
        << ::testing::PrintToString(text.out);
    // Runs of two pass lengths are refused, standard output left empty.
    const fs::path short_passes = dir_ / "short.csv";
    write_results(short_passes, {10, 11}, 300);
    // Even with --json, a refusal writes nothing to standard output: no partial document.
    const Outcome refused = run({"--compare", new_file.string(), short_passes.string(), "--json"});
    expect_one_line_refusal(refused, "cannot be compared");
    EXPECT_EQ(refused.status, 2);
}

#ifndef _WIN32
TEST_F(TeskarnScoreTest, ReportWritesOneWellFormedPageOfTheRun) {
    const fs::path page_path = dir_ / "out.html";
    const Outcome r = run({"--json", "--pass-ms", "200", "--report", page_path.string()});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    // With the default passes, --json gives just two lines: the description and one pass, with no
    // summary line.
    ASSERT_EQ(r.out.size(), 2u);
    auto pass = parse_flat_json(r.out[1]);
    ASSERT_FALSE(pass.empty()) << r.out[1];
    const long timed = std::stol(pass["timed_frames"]);
    // No temporary file is left beside the page.
    EXPECT_FALSE(fs::exists(page_path.string() + ".tmp"));

    std::ifstream in(page_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html", 0), 0u);
    ASSERT_GE(page.size(), 8u);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    // Every element that is opened is closed again.
    for (const char* tag : {"html", "head", "body", "table", "svg", "tr", "td", "th", "p", "h2"}) {
        const std::regex open(std::string("<") + tag + "[ >]");
        const std::regex close(std::string("</") + tag + ">");
        const auto n_open = std::distance(std::sregex_iterator(page.begin(), page.end(), open),
                                          std::sregex_iterator());
        const auto n_close = std::distance(std::sregex_iterator(page.begin(), page.end(), close),
                                           std::sregex_iterator());
        EXPECT_EQ(n_open, n_close) << tag;
    }
    EXPECT_NE(page.find("<th>Video driver</th><td class=\"value\">offscreen</td>"),
              std::string::npos);
    // The pass's count and its ratio, as the report formats it, in neighbouring cells.
    EXPECT_NE(
        page.find("<td>" + pass["frames"] + "</td><td>" +
                  ratio_text(static_cast<std::uint32_t>(std::stol(pass["frames"]))) + "</td>"),
        std::string::npos);
    // Every timed frame is in the histogram, in a bin or in the bar of the slower ones; the
    // chart has a bucket of time for each 100 frames, at least 30 (or one per frame) and at
    // most 200.
    long counted = 0;
    // Each bin and each bar of the slower frames carries its number of frames; together they must
    // hold every timed frame.
    const std::regex bar("<rect class=\"(bin|over)\" data-frames=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), bar);
         it != std::sregex_iterator(); ++it)
        counted += std::stol((*it)[2]);
    EXPECT_EQ(counted, timed);
    // 1500 timed frames give 15 buckets, raised to 30; 25 frames give 30, lowered to 25; 50000
    // frames give 500, lowered to 200.
    const long buckets = std::min(timed, std::clamp(timed / 100, 30L, 200L));
    EXPECT_NE(page.find("data-buckets=\"" + std::to_string(buckets) + "\""), std::string::npos)
        << timed << " frames timed";
    // The pass was checked: valid, and the others' share is known (busy or not, by the load).
    EXPECT_TRUE(std::regex_search(
        page, std::regex("<td class=\"validity (valid|busy)\">valid<br>(busy: )?other processes "
                         "used [0-9]+ %")))
        << page.substr(page.find("<td class=\"validity"), 200);
}

TEST_F(TeskarnScoreTest, UnwritableReportIsAnErrorLine) {
    const fs::path page_path = dir_ / "no-such-folder" / "out.html";
    const Outcome r = run({"--pass-ms", "50", "--report", page_path.string()});
    // Before the first pass: nothing on standard output, not even the description.
    expect_one_line_refusal(r, "cannot write " + page_path.string() + ": ");
    // Exactly 1, unlike the status 2 of --compare's refusals.
    EXPECT_EQ(r.status, 1);
}

#endif  // !_WIN32

// A results file of another form is refused before anything is measured, named with what it
// holds, and left as it was; never appended to with rows of another width.
TEST_F(TeskarnScoreTest, AppendingToAResultsFileOfAnotherFormIsRefusedBeforeMeasuring) {
    // These 17 columns. The header below adds 21, making 38, and header_2 adds 23, with
    // display_server_share and format, making 40: the counts the refusals must state.
    const std::string header_100 =
        "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,"
        "frame_median_us,frame_p99_us,draw_median_us,draw_p99_us,present_median_us,"
        "present_p99_us\n";
    const std::string header_unversioned =
        header_100.substr(0, header_100.size() - 1) +
        ",os,kernel,logical_processors,memory,display_server,window_manager,screen,revision,"
        "compiler,build_type,cpu_path,present_path,present_thread,data_sha256,data_default,"
        "valid,reasons,busy,others_share,check_ms,frame_histogram\n";
    const std::string header_2 =
        header_100.substr(0, header_100.size() - 1) +
        ",os,kernel,logical_processors,memory,display_server,window_manager,screen,revision,"
        "compiler,build_type,cpu_path,present_path,present_thread,data_sha256,data_default,"
        "valid,reasons,busy,others_share,display_server_share,check_ms,frame_histogram,format\n";
    const struct {
        const char* name;
        std::string contents;
        const char* holds;
    } cases[] = {
        {"old.csv",
         header_100 +
             "2026-12-01T10:00:00Z,1.0.0,SDL 2.26.5,offscreen,window surface,CPU,1,6000,100,"
             "0.83,0,1.000,2.000,1.000,2.000,1.000,2.000\n",
         "it holds results of teskarn-score 1.0.0 (17 columns), and this version writes "
         "format 3 (44 columns)"},
        {"format2.csv", header_2, "it holds results of format 2 (40 columns)"},
        {"unversioned.csv", header_unversioned,
         "it holds results of another form (38 columns, with no format version)"},
        {"other.csv", "name,score\nx,1\n", "it holds no teskarn-score results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / c.name;
        // Written in binary so that the file read back afterwards can be compared byte for byte.
        std::ofstream(file, std::ios::binary) << c.contents;
        const Outcome r = run({"--pass-ms", "50", "--results-file", file.string()});
        // The one line names the file and what it holds, and must come before any pass.
        expect_one_line_refusal(r, "will not append to " + file.string() + ": " + c.holds);
        std::ifstream in(file, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // Not a byte changed: no header rewritten and no row appended.
        EXPECT_EQ(after, c.contents);
    }
}

// --compare reads the JSON lines of --json as it reads CSV, and says which passes were busy.
TEST_F(TeskarnScoreTest, CompareReadsTheJsonItWritesAndMarksBusyPasses) {
    const fs::path json = dir_ / "a.json";
    {
        std::ofstream out(json);
        // The description line, then one line per pass, then the summary, as --json writes them.
        out << json_description(short_run(), "2026-12-14T05:00:00+09:00") << "\n";
        // The 102-frame pass is marked busy, with others at 62 %; it is still counted, as A's mean
        // of 100.0 shows.
        PassValidity busy;
        busy.busy = true;
        busy.others_share = 0.62;
        int pass = 0;
        for (const std::uint32_t frames : {100u, 102u, 98u}) {
            PassResult r;
            r.frames = frames;
            r.date = "2026-12-14T05:00:06+09:00";
            out << json_pass(short_run(), ++pass, 6000, r, frames == 102 ? busy : PassValidity{})
                << "\n";
        }
        // The summary line is written by hand with the figures of 100, 102 and 98.
        out << "{\"passes\":3,\"mean\":100.0,\"stdev\":2.0,\"min\":98,\"max\":102}\n";
    }
    const std::string csv = (dir_ / "b.csv").string();
    // 80, 78 and 79: a mean of 79.0 and a sample standard deviation of 1.0, which is 1.3 % of 79.
    // Against A's 100.0 that is 21 frames, 21.0 % below.
    write_results(csv, {80, 78, 79});
    const Outcome r = run({"--compare", json.string(), csv});
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    const std::vector<std::string> expected = {
        "Description: the two files agree in every fact they record",
        "Busy, counted but likely low (other programs used more than a quarter of the "
        "processors): 1 pass of A, 0 passes of B",
        "A " + json.string() +
            ": mean 100.0 frames over 3 passes, spread 98-102 (standard deviation 2.0, 2.0 %)",
        "B " + csv +
            ": mean 79.0 frames over 3 passes, spread 78-80 (standard deviation 1.0, 1.3 %)",
        "difference B - A: -21.0 frames (21.0 % below A)",
    };
    // At least one line beyond these five; only the first five are compared.
    ASSERT_GE(r.out.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(r.out.begin(), r.out.begin() + 5), expected);
}

}  // namespace
