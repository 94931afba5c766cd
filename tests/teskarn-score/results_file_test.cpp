// Reading back a results file: the counts of what csv_row writes, and one clear line for every
// way a file can fail to be one.
#include "results_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "score_report.h"
#include "teskarn-score/short_run.h"

namespace {

std::string row(std::uint32_t frames, int pass = 1, std::uint32_t pass_ms = 6000,
                const RunDescription& run = short_run()) {
    PassResult r;
    r.frames = frames;
    return csv_row(run, pass, pass_ms, r, PassValidity{});
}

// A row cut before its last two fields, the histogram and the format.
std::string without_histogram(const std::string& row) {
    return row.substr(0, row.rfind(',', row.rfind(',') - 1));
}

TEST(ResultsFile, ReadsTheCountsThatCsvRowWrites) {
    // A CPU name with a separator and quotes is written quoted; the count still reads back.
    RunDescription odd = short_run();
    odd.cpu = "Maker \"X\" 8-core, 3.2 GHz";
    const std::string text = csv_header() + "\n" + row(1234, 1) + "\n" + row(0, 2, 6000, odd) +
                             "\r\n" + row(4294967295u, 3);  // last line without its line end
    ResultsFile f;
    std::string error;
    ASSERT_TRUE(parse_results_text(text, "r.csv", f, error)) << error;
    EXPECT_EQ(f.frames, (std::vector<std::uint32_t>{1234, 0, 4294967295u}));
    EXPECT_EQ(f.pass_ms, 6000u);
}

TEST(ResultsFile, RejectsWhatIsNotAResultsFile) {
    const std::string header = csv_header() + "\n";
    const std::string good = row(100) + "\n";
    std::string bad_count = row(100);
    bad_count.replace(bad_count.find(",100,"), 5, ",1e3,");
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "r.csv: not a teskarn-score results file: the file is empty"},
        {"header only", header, "r.csv: not a teskarn-score results file: a header but no passes"},
        {"another header", "time,frames\n100,200\n",
         "r.csv: not a teskarn-score results file: row 1 is not the header"},
        {"header without a column of 1.0.0",
         csv_header_1_0().substr(0, csv_header_1_0().rfind(',')) + "\n" + good,
         "r.csv: not a teskarn-score results file: row 1 is not the header"},
        {"header with a column of 1.0.0 renamed", "when" + csv_header().substr(4) + "\n" + good,
         "r.csv: not a teskarn-score results file: row 1 is not the header"},
        {"truncated row", header + good + row(101).substr(0, 40) + "\n", "r.csv: row 3: "},
        {"extra field", header + row(100) + ",x\n",
         "r.csv: row 2: 41 fields where the header has 40"},
        {"count not a number", header + bad_count + "\n",
         "r.csv: row 2: the frame count '1e3' is not a whole number"},
        {"negative count", header + row(100).replace(row(100).find(",100,"), 5, ",-5,") + "\n",
         "r.csv: row 2: the frame count '-5' is not a whole number"},
        {"count beyond 32 bits",
         header + row(100).replace(row(100).find(",100,"), 5, ",4294967296,") + "\n",
         "r.csv: row 2: the frame count '4294967296' is not a whole number"},
        {"empty line among rows", header + good + "\n" + good,
         "r.csv: row 3: 1 fields where the header has 40"},
        {"valid neither true nor false",
         header + row(100).replace(row(100).find(",true,"), 6, ",yes,") + "\n",
         "r.csv: row 2: valid is 'yes', not true or false"},
        {"histogram of other bins",
         header + row(100) + "\n" + without_histogram(row(100)) + ",1 2 3,2\n",
         "r.csv: row 3: the frame histogram has 3 bins, not 19"},
        {"histogram of words", header + without_histogram(row(100)) + ",1 x,2\n",
         "r.csv: row 2: the frame histogram holds 'x', not a count"},
        {"passes of two lengths", header + good + row(20, 2, 300) + "\n",
         "r.csv: row 3: passes of 300 ms after passes of 6000 ms"},
        {"unclosed quote", header + "\"" + good,
         "r.csv: not a teskarn-score results file: a "
         "quoted field is never closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsFile f;
        std::string error;
        EXPECT_FALSE(parse_results_text(c.text, "r.csv", f, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A file as 1.0.0 wrote it, byte for byte: its 17 columns and nothing after them.
TEST(ResultsFile, ReadsAFileOf100) {
    const std::string text =
        "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,frame_median_us,"
        "frame_p99_us,draw_median_us,draw_p99_us,present_median_us,present_p99_us\n"
        "2026-12-01T10:00:00Z,1.0.0,SDL 2.26.5,offscreen,window surface + present thread,"
        "\"Maker CPU, 2.0 GHz\",1,6000,2432,20.26,20,2370.120,5012.330,1200.500,2100.000,"
        "1100.250,2900.000\n"
        "2026-12-01T10:00:06Z,1.0.0,SDL 2.26.5,offscreen,window surface + present thread,"
        "\"Maker CPU, 2.0 GHz\",2,6000,2417,20.14,20,2380.000,5100.000,1210.000,2150.000,"
        "1105.000,2950.000\n";
    ResultsFile f;
    std::string error;
    ASSERT_TRUE(parse_results_text(text, "old.csv", f, error)) << error;
    EXPECT_EQ(f.frames, (std::vector<std::uint32_t>{2432, 2417}));
    EXPECT_EQ(f.pass_ms, 6000u);
    EXPECT_EQ(f.invalid_passes, 0u);
    EXPECT_TRUE(f.histograms.empty());
    const std::vector<std::pair<std::string, std::vector<std::string>>> described = {
        {"version", {"1.0.0"}},
        {"platform", {"SDL 2.26.5"}},
        {"driver", {"offscreen"}},
        {"renderer", {"window surface + present thread"}},
        {"cpu", {"Maker CPU, 2.0 GHz"}}};
    EXPECT_EQ(f.description, described);
}

TEST(ResultsFile, LeavesOutPassesThatAreNotValidAndKeepsTheHistograms) {
    PassResult r;
    r.histogram = {0, 0, 1, 5, 90, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PassValidity valid;
    PassValidity invalid;
    invalid.valid = false;
    invalid.reasons = {"the clock did not hold"};
    RunDescription d;
    d.driver = "x11";
    d.data_sha256 = "ab";
    auto row_of = [&](std::uint32_t frames, const PassValidity& v, const std::string& driver) {
        r.frames = frames;
        d.driver = driver;
        return csv_row(d, 1, 6000, r, v) + "\n";
    };
    const std::string text = csv_header() + "\n" + row_of(2400, valid, "x11") +
                             row_of(900, invalid, "x11") + row_of(2410, valid, "offscreen") +
                             row_of(10, invalid, "x11");
    ResultsFile f;
    std::string error;
    ASSERT_TRUE(parse_results_text(text, "new.csv", f, error)) << error;
    EXPECT_EQ(f.frames, (std::vector<std::uint32_t>{2400, 2410}));
    EXPECT_EQ(f.invalid_passes, 2u);
    const std::vector<std::pair<std::uint32_t, bool>> in_order = {
        {2400, true}, {900, false}, {2410, true}, {10, false}};
    EXPECT_EQ(f.passes, in_order);
    ASSERT_EQ(f.histograms.size(), 2u);
    EXPECT_EQ(f.histograms[1], r.histogram);
    const std::vector<std::string>* drivers = description_values(f, "driver");
    ASSERT_NE(drivers, nullptr);
    EXPECT_EQ(*drivers, (std::vector<std::string>{"x11", "offscreen"}));
    EXPECT_EQ(*description_values(f, "data_sha256"), std::vector<std::string>{"ab"});
    EXPECT_EQ(description_values(f, "no_such_fact"), nullptr);
}

TEST(ResultsFile, NamesAFileThatCannotBeOpened) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "teskarn-no-such-results.csv";
    std::filesystem::remove(missing);
    ResultsFile f;
    std::string error;
    EXPECT_FALSE(read_results_file(missing.string(), f, error));
    EXPECT_EQ(error.rfind("cannot open " + missing.string() + ": ", 0), 0u) << error;
}

// The JSON lines of --json read as the CSV is: the description and the closing line passed over,
// busy passes marked, a line that is not a pass named by its number.
TEST(ResultsFile, ReadsTheJsonLinesOfJson) {
    PassValidity busy;
    busy.busy = true;
    busy.others_share = 0.5;
    PassValidity invalid;
    invalid.valid = false;
    PassResult r;
    std::string text = json_description(short_run(), "2026-12-14T05:00:00+00:00") + "\n";
    for (const auto& [frames, v] :
         {std::pair{120u, PassValidity{}}, std::pair{7u, invalid}, std::pair{118u, busy}}) {
        r.frames = frames;
        text += json_pass(short_run(), 1, 6000, r, v) + "\r\n";
    }
    text += "{\"passes\":2,\"mean\":119.0,\"stdev\":1.4,\"min\":118,\"max\":120}\n\n";
    ResultsFile f;
    std::string error;
    ASSERT_TRUE(parse_results_text(text, "r.json", f, error)) << error;
    EXPECT_EQ(f.frames, (std::vector<std::uint32_t>{120, 118}));
    EXPECT_EQ(f.invalid_passes, 1u);
    EXPECT_EQ(f.busy, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(busy_valid_passes(f), 1u);
    EXPECT_EQ(f.pass_ms, 6000u);
    ASSERT_NE(description_values(f, "driver"), nullptr);
    EXPECT_EQ(*description_values(f, "driver"), std::vector<std::string>{"offscreen"});

    const struct {
        std::string text;
        const char* error;
    } bad[] = {
        {json_description(short_run(), "") + "\n",
         "r.json: not a teskarn-score results file: no pass in it"},
        {json_pass(short_run(), 1, 6000, r, PassValidity{}) + "\n{\"score\":1}\n",
         "r.json: not a teskarn-score results file: line 2 is neither a pass, a run's "
         "description nor a closing mean"},
        {json_pass(short_run(), 1, 6000, r, PassValidity{}) + "\n{\"pass\":2,\"frames\":-1}\n",
         "r.json: line 2: the frame count '-1' is not a whole number"},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(parse_results_text(c.text, "r.json", f, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
