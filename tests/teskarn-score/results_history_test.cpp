// The results history's files, read back as the history and --compare read them, on fixtures of
// literal counts and dates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "results/history.h"
#include "results/history_file.h"
#include "results/history_text.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the byte-for-byte comparisons later see NUL and CR bytes
// unchanged.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using results::Checked;

// Builds one pass from a frame count. Valid and busy map only to Checked::yes or Checked::no, so a
// not-checked pass has to be set by hand afterwards, as the listing test does.
results::Pass pass_of(std::uint32_t frames, bool valid = true, bool busy = false) {
    results::Pass p;
    p.frames = frames;
    p.valid = valid ? Checked::yes : Checked::no;
    p.busy = busy ? Checked::yes : Checked::no;
    return p;
}

// The program name and the description entries are fixed, so two calls with the same arguments
// give runs that compare equal. pass_ms defaults to 6000, which the listing prints as "6000 ms".
results::Run record(const std::string& date, const std::string& label, const std::string& machine,
                    std::vector<results::Pass> passes, std::uint32_t pass_ms = 6000) {
    results::Run r;
    r.program = "teskarn-score";
    r.date = date;
    r.label = label;
    r.machine = machine;
    r.pass_ms = pass_ms;
    r.description = {{"cpu", {"Some CPU"}},       {"base_clock", {"2400 MHz"}},
                     {"max_clock", {"3900 MHz"}}, {"power_policy", {"performance (acpi-cpufreq)"}},
                     {"hypervisor", {"no"}},      {"driver", {"offscreen"}}};
    r.passes = std::move(passes);
    return r;
}

// Each test gets a fresh temporary folder, and TearDown removes it with everything in it, so files
// one test writes never appear in another test's history.
class ResultsHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test_support::make_temp_folder("teskarn-history"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ResultsHistoryTest, TwoRunsAreWrittenWholeAndListedNewestFirst) {
    const fs::path folder = dir_ / "a" / "results";  // made with its parents
    std::string path_1, path_2, error;
    // On success write_result_file fills in the path of the file it created; on failure it fills
    // in error, which is streamed into the assertion message.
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
    // Both runs come from the same machine, so the two names can differ only by their date and
    // their salt.
    EXPECT_NE(path_1, path_2);
    // Nothing but the two files: no temporary file is left behind.
    std::vector<std::string> names;
    // Counts every entry, dot-files included, so a temporary file left behind by either write
    // would make three.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    EXPECT_EQ(names.size(), 2u);

    const results::Expected<results::History> h = results::read_history(folder.string(), true);
    ASSERT_TRUE(h) << results::error_text(h.error());
    EXPECT_TRUE(h->skipped.empty());
    ASSERT_EQ(h->runs.size(), 2u);
    // 10:00 at +01:00 is 09:00 UTC, and 05:00 at -05:00 is 10:00 UTC. The second run written is
    // therefore the newer one and comes first, though its text and its local hour are earlier.
    EXPECT_EQ(h->runs[0].path, path_2);
    // Each run read back whole, as it was written.
    EXPECT_EQ(h->runs[0].run, record("2026-12-01T05:00:00-05:00", "after driver update",
                                     "0123456789abcdef", {pass_of(1200), pass_of(7, false)}));
    EXPECT_EQ(h->runs[1].run, record("2026-12-01T10:00:00+01:00", "before", "0123456789abcdef",
                                     {pass_of(1000), pass_of(1010), pass_of(990, true, true)}));
    // The mean covers valid passes only: "after" has 1200 valid and 7 invalid, so it shows 1200.0
    // rather than 603.5, counts 1/2 valid and has no spread with a single value. "before" averages
    // 1000.0 over three valid passes, one of them busy. The machine is cut to its first 12
    // characters, and the pass column comes from pass_ms.
    const std::vector<std::string> expected = {
        "date                       label                machine          pass       mean   "
        "spread  valid  busy",
        "2026-12-01T05:00:00-05:00  after driver update  0123456789ab  6000 ms     1200.0        "
        "-    1/2     0",
        "2026-12-01T10:00:00+01:00  before               0123456789ab  6000 ms     1000.0     "
        "10.0    3/3     1",
    };
    EXPECT_EQ(results::history_lines(h->runs), expected);
}

TEST_F(ResultsHistoryTest, DamagedForeignAndUnfinishedFilesAreSkippedAndLeftAlone) {
    std::string path, error;
    ASSERT_TRUE(write_result_file(
        dir_.string(), record("2026-12-01T10:00:00Z", "good", "aa", {pass_of(500)}), path, error));
    // Each fixture pairs its text with the words its skip message must hold. An empty why means
    // the reader must report the file neither as a run nor as skipped.
    const struct {
        const char* name;
        std::string text;
        const char* why;  // empty: not a result's name, not looked at
    } files[] = {
        {"cut.json", contents(path).substr(0, 120), "not JSON"},
        {"foreign.json", "{\"name\":\"another program\"}\n", "not a result of teskarn-bench"},
        {"newer.json", "{\"format\":\"teskarn-bench result\",\"format_version\":99}",
         "format_version: version 99 is newer"},
        {"nodate.json", "{\"format\":\"teskarn-bench result\",\"format_version\":1,\"date\":\"x\"}",
         "date: 'x' is not ISO 8601"},
        {"binary.json", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not JSON"},
        // A write that was cut short by a kill, and a file of the user's.
        {".20261201T100000-aa-0011223344556677.json.tmp", "{\"format\":", ""},
        {"notes.txt", "my notes", ""},
    };
    // Binary mode and the std::string built with an explicit length of 10 keep the NUL bytes of
    // the binary fixture; a plain char* would stop at the first NUL.
    for (const auto& f : files) std::ofstream(dir_ / f.name, std::ios::binary) << f.text;

    // The read as a whole must succeed even though five files fail; those failures go to skipped
    // instead of failing the call.
    const results::Expected<results::History> h = results::read_history(dir_.string(), true);
    ASSERT_TRUE(h) << results::error_text(h.error());
    ASSERT_EQ(h->runs.size(), 1u);
    EXPECT_EQ(h->runs[0].run.label, "good");
    std::vector<std::string> skipped;
    // Messages are compared as error_text renders them, and each must hold both the file's full
    // path and its reason.
    for (const results::LoadError& e : h->skipped) skipped.push_back(results::error_text(e));
    std::size_t looked_at = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Only the .tmp name and notes.txt have an empty why; they must not show up among the
        // messages at all.
        if (std::string(f.why).empty()) continue;
        ++looked_at;
        const std::string file = (dir_ / f.name).string();
        bool named = false;
        for (const std::string& line : skipped) {
            // A message names a file by containing its full path, and every message that names the
            // file must also carry its expected reason.
            if (line.find(file) != std::string::npos) {
                named = true;
                EXPECT_NE(line.find(f.why), std::string::npos) << line;
            }
        }
        EXPECT_TRUE(named);
    }
    // Each of the five files is named at least once, so an equal count means exactly one message
    // per file and none for the .tmp or .txt files.
    EXPECT_EQ(skipped.size(), looked_at);
    // Byte for byte as they were.
    for (const auto& f : files) EXPECT_EQ(contents(dir_ / f.name), f.text) << f.name;
}

TEST(ResultRecord, FileNamesAreUniqueAndTellDateAndMachine) {
    results::Run r = record("2026-12-01T10:00:00+01:00", "x", "0123456789abcdef", {});
    // The name takes the date's digits as written, so 10:00 at +01:00 gives T100000 and not the
    // UTC hour. Then come the machine's first 8 characters and the salt as 16 zero-padded hex
    // digits.
    EXPECT_EQ(result_file_name(r, 0x1122334455667788ull),
              "20261201T100000-01234567-1122334455667788.json");
    r.machine = "unknown";
    // A machine shorter than 8 characters, such as "unknown", is kept whole, and salt 1 pads to
    // 0000000000000001.
    EXPECT_EQ(result_file_name(r, 1), "20261201T100000-unknown-0000000000000001.json");
    // Two calls must return different salts, since with the same date and machine the salt is the
    // only part of the name left to differ.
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
    // Accepted texts become UTC seconds once the offset is taken off: 01:00 at +01:00 is the
    // epoch, 0, and 12:30:15 at +05:30 is 07:00:15 UTC on a leap day. The rejected texts have no
    // offset, month 13, a space for T, or an offset without its colon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // s starts at -1 so that an accepted parse has to write it; its value is checked only when
        // the text is accepted.
        long long s = -1;
        EXPECT_EQ(results::iso_date_seconds(c.text, s), c.ok);
        if (c.ok) {
            EXPECT_EQ(s, c.seconds);
        }
    }
    // Local time names the same instant as the clock, whatever the zone.
    const std::time_t now = 1796119200;
    // iso_local_date writes the instant in the process's local zone with its offset, so reading it
    // back must give the same seconds under any time zone setting.
    const std::string local = iso_local_date(now);
    long long back = 0;
    ASSERT_TRUE(results::iso_date_seconds(local, back)) << local;
    EXPECT_EQ(back, static_cast<long long>(now)) << local;
}

// Labels as users write them: long, on two lines, in Japanese; each row keeps every column, on
// one line, under its header, whatever the label holds.
TEST(HistoryListing, LabelsOfAnyLengthAndScriptKeepTheColumns) {
    // At 600 characters the label is far wider than any other column, so the label column has to
    // grow to it rather than cut it.
    const std::string long_label(600, 'x');
    std::vector<results::HistoryRun> runs(4);
    runs[0].run = record("2026-12-01T10:00:00Z", long_label, "aa", {pass_of(100)});
    // A newline in a label is written as a backslash and an n, which keeps the row on one line.
    runs[1].run = record("2026-12-01T10:00:00Z", "before\nafter", "aa", {pass_of(101)});
    // Six bytes of UTF-8 that take four terminal cells, so the padding has to count cells, not
    // bytes.
    runs[2].run = record("2026-12-01T10:00:00Z", "\xe7\x94\xb0\xe4\xb8\xad", "aa", {pass_of(102)});
    // A run of the title scene: one pass of another length, never checked.
    runs[3].run = record("2026-12-01T10:00:00Z", "title", "aa", {pass_of(6741)}, 200);
    // The chained assignment sets both valid and busy to not_checked.
    runs[3].run.passes[0].valid = runs[3].run.passes[0].busy = Checked::not_checked;
    const std::vector<std::string> lines = results::history_lines(runs);
    // A header followed by one row for each of the four runs.
    ASSERT_EQ(lines.size(), 5u);
    // The columns as wide as their widest value: "not checked" in both of the last two.
    const std::string tail_of[] = {"    100.0        -          1/1            0",
                                   "    101.0        -          1/1            0",
                                   "    102.0        -          1/1            0"};
    // display_width counts terminal cells, which is the width the columns are aligned by.
    const std::size_t header_width = results::display_width(lines[0]);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i + 1].find('\n'), std::string::npos);
        // Each tail is compared from the end of the row, because the label column before it is
        // padded to the width of the 600-character label.
        EXPECT_EQ(lines[i + 1].substr(lines[i + 1].size() - tail_of[i].size()), tail_of[i]);
        // Every row as wide on the terminal as the header.
        EXPECT_EQ(results::display_width(lines[i + 1]), header_width);
    }
    // The long label is kept whole, followed by the two-space gap and the machine.
    EXPECT_NE(lines[1].find(long_label + "  aa"), std::string::npos);
    EXPECT_NE(lines[2].find("before\\nafter"), std::string::npos);
    // "200 ms" comes from that run's pass_ms. The mean 6741.0 comes from its only pass even though
    // that pass is not checked, so unchecked passes still count toward the mean.
    const std::string title_tail = " 200 ms     6741.0        -  not checked  not checked";
    EXPECT_EQ(lines[4].substr(lines[4].size() - title_tail.size()), title_tail);
    // Six bytes counted as four cells.
    EXPECT_EQ(results::display_width("\xe7\x94\xb0\xe4\xb8\xad"), 4u);
    EXPECT_EQ(results::display_width("e\xcc\x81"), 1u);  // e and a combining acute
}

}  // namespace
