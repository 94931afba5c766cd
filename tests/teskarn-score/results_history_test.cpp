// The results history's files, read back as the history and --compare read them, on fixtures of
// literal counts and dates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "json_reader.h"
#include "run_history.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ResultPass pass_of(std::uint32_t frames, bool valid = true, bool busy = false) {
    ResultPass p;
    p.frames = frames;
    p.valid = valid;
    p.busy = busy;
    return p;
}

ResultRecord record(const std::string& date, const std::string& label, const std::string& machine,
                    std::vector<ResultPass> passes) {
    ResultRecord r;
    r.program = "teskarn-score";
    r.date = date;
    r.label = label;
    r.machine = machine;
    r.pass_ms = 6000;
    r.description = {{"cpu", "Some CPU"}, {"driver", "offscreen"}};
    r.passes = std::move(passes);
    return r;
}

class ResultsHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test_support::make_temp_folder("teskarn-history"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ResultsHistoryTest, TwoRunsAreWrittenWholeAndListedNewestFirst) {
    const fs::path folder = dir_ / "a" / "results";  // made with its parents
    std::string path_1, path_2, error;
    ASSERT_TRUE(write_result_file(folder.string(),
                                  record("2026-12-01T10:00:00+01:00", "before", "0123456789abcdef",
                                         {pass_of(1000), pass_of(1010), pass_of(990, true, true)}),
                                  path_1, error))
        << error;
    // Later in UTC, though its local hour is earlier.
    ASSERT_TRUE(write_result_file(folder.string(),
                                  record("2026-12-01T05:00:00-05:00", "after driver update",
                                         "0123456789abcdef", {pass_of(1200), pass_of(7, false)}),
                                  path_2, error))
        << error;
    EXPECT_NE(path_1, path_2);
    // Nothing but the two files: no temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    EXPECT_EQ(names.size(), 2u);

    std::vector<HistoryRun> runs;
    std::vector<std::string> skipped;
    ASSERT_TRUE(read_history(folder.string(), runs, skipped, error)) << error;
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].path, path_2);
    EXPECT_EQ(runs[0].record.label, "after driver update");
    EXPECT_EQ(runs[1].record.date, "2026-12-01T10:00:00+01:00");
    ASSERT_EQ(runs[1].record.passes.size(), 3u);
    EXPECT_TRUE(runs[1].record.passes[2].busy);
    const std::vector<std::string> expected = {
        "date                       label                machine            mean   spread  "
        "valid  busy",
        "2026-12-01T05:00:00-05:00  after driver update  0123456789ab     1200.0        -    "
        "1/2     0",
        "2026-12-01T10:00:00+01:00  before               0123456789ab     1000.0     10.0    "
        "3/3     1",
    };
    EXPECT_EQ(history_lines(runs), expected);
}

TEST_F(ResultsHistoryTest, DamagedForeignAndUnfinishedFilesAreSkippedAndLeftAlone) {
    std::string path, error;
    ASSERT_TRUE(write_result_file(
        dir_.string(), record("2026-12-01T10:00:00Z", "good", "aa", {pass_of(500)}), path, error));
    const struct {
        const char* name;
        std::string text;
        const char* why;  // empty: not a result's name, not looked at
    } files[] = {
        {"cut.json", contents(path).substr(0, 120), "not JSON"},
        {"foreign.json", "{\"name\":\"another program\"}\n", "not a result of teskarn-bench"},
        {"newer.json", "{\"format\":\"teskarn-bench result\",\"format_version\":99}",
         "format version 99 is newer"},
        {"nodate.json", "{\"format\":\"teskarn-bench result\",\"format_version\":1,\"date\":\"x\"}",
         "no date"},
        {"binary.json", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not JSON"},
        // A write that was cut short by a kill, and a file of the user's.
        {".20261201T100000-aa-0011223344556677.json.tmp", "{\"format\":", ""},
        {"notes.txt", "my notes", ""},
    };
    for (const auto& f : files) std::ofstream(dir_ / f.name, std::ios::binary) << f.text;

    std::vector<HistoryRun> runs;
    std::vector<std::string> skipped;
    ASSERT_TRUE(read_history(dir_.string(), runs, skipped, error)) << error;
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].record.label, "good");
    std::size_t looked_at = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        if (std::string(f.why).empty()) continue;
        ++looked_at;
        const std::string file = (dir_ / f.name).string();
        bool named = false;
        for (const std::string& line : skipped) {
            if (line.find(file) != std::string::npos) {
                named = true;
                EXPECT_NE(line.find(f.why), std::string::npos) << line;
            }
        }
        EXPECT_TRUE(named);
    }
    EXPECT_EQ(skipped.size(), looked_at);
    // Byte for byte as they were.
    for (const auto& f : files) EXPECT_EQ(contents(dir_ / f.name), f.text) << f.name;
}

TEST(ResultRecord, FileNamesAreUniqueAndTellDateAndMachine) {
    ResultRecord r = record("2026-12-01T10:00:00+01:00", "x", "0123456789abcdef", {});
    EXPECT_EQ(result_file_name(r, 0x1122334455667788ull),
              "20261201T100000-01234567-1122334455667788.json");
    r.machine = "unknown";
    EXPECT_EQ(result_file_name(r, 1), "20261201T100000-unknown-0000000000000001.json");
    EXPECT_NE(name_salt(), name_salt());
}

TEST(ResultRecord, DatesAreIsoWithTheirOffset) {
    const struct {
        const char* text;
        bool ok;
        long long seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"1970-01-01T01:00:00+01:00", true, 0},
        {"2026-12-01T05:00:00-05:00", true, 1796119200},
        {"2000-02-29T12:30:15+05:30", true, 951807615},
        {"2026-12-01T05:00:00", false, 0},
        {"2026-13-01T05:00:00Z", false, 0},
        {"2026-12-01 05:00:00Z", false, 0},
        {"2026-12-01T05:00:00+0100", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        long long s = -1;
        EXPECT_EQ(iso_date_seconds(c.text, s), c.ok);
        if (c.ok) {
            EXPECT_EQ(s, c.seconds);
        }
    }
    // Local time names the same instant as the clock, whatever the zone.
    const std::time_t now = 1796119200;
    const std::string local = iso_local_date(now);
    long long back = 0;
    ASSERT_TRUE(iso_date_seconds(local, back)) << local;
    EXPECT_EQ(back, static_cast<long long>(now)) << local;
}

TEST(ResultRecord, TheFileReadsBackAsWritten) {
    ResultRecord r = record("2026-12-01T10:00:00+09:00", "tab\there \"quoted\" \xe6\x97\xa5", "ab",
                            {pass_of(1234, false, true)});
    r.histogram_edges_us = {500, 1000};
    r.passes[0].others_share = 0.375;
    r.passes[0].display_server_share = 0.125;
    r.passes[0].reasons = {"the window showed another picture"};
    r.passes[0].checks = {{"shown", "failed", "12 pixels differ", 1.5}};
    r.passes[0].histogram = {3, 2, 1};
    ResultRecord back;
    std::string error;
    ASSERT_TRUE(parse_result_record(result_json(r), "x.json", back, error)) << error;
    EXPECT_EQ(back.label, r.label);
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.machine, "ab");
    EXPECT_EQ(back.histogram_edges_us, (std::vector<std::uint32_t>{500, 1000}));
    EXPECT_EQ(back.description, r.description);
    ASSERT_EQ(back.passes.size(), 1u);
    EXPECT_EQ(back.passes[0].frames, 1234u);
    EXPECT_FALSE(back.passes[0].valid);
    EXPECT_TRUE(back.passes[0].busy);
    EXPECT_DOUBLE_EQ(back.passes[0].others_share, 0.375);
    EXPECT_DOUBLE_EQ(back.passes[0].display_server_share, 0.125);
    EXPECT_EQ(back.passes[0].reasons, r.passes[0].reasons);
    ASSERT_EQ(back.passes[0].checks.size(), 1u);
    EXPECT_EQ(back.passes[0].checks[0].detail, "12 pixels differ");
    EXPECT_EQ(back.passes[0].histogram, (std::vector<std::uint32_t>{3, 2, 1}));
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    const struct {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {"{\"a\":[1,2.5e3,-0,true,null,\"\\u00e9\\ud83d\\ude00\"]}", ""},
        {"{\"a\":1,}", "expected a member name at byte 8"},
        {"[1 2]", "expected ',' or ']' at byte 4"},
        {"\"\\ud800\"", "a lone surrogate"},
        {"01", "text after the value at byte 2"},
        {"1.", "no digits after its point"},
        {"\"a\nb\"", "a control character"},
        {"{\"a\":1} x", "text after the value at byte 9"},
        {"", "the text ends where a value should be"},
        {"1e999", "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue v;
        std::string error;
        EXPECT_EQ(parse_json(c.text, v, error), std::string(c.error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    JsonValue v;
    std::string error;
    ASSERT_TRUE(parse_json("[\"\\u00e9\\ud83d\\ude00\"]", v, error));
    EXPECT_EQ(v.items[0].text, "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_FALSE(parse_json(std::string(kMaxJsonDepth + 2, '['), v, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

}  // namespace
