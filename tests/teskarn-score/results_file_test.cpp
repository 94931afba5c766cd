// Reading back a results file: the counts of what csv_row writes, and one clear line for every
// way a file can fail to be one.
#include "results/load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "results/csv_form.h"
#include "results/figures.h"
#include "results/history_file.h"
#include "run_record.h"
#include "score_report.h"
#include "teskarn-score/short_run.h"

namespace {

using results::Checked;

// Loads `text` as the file `name`; on failure it records a non-fatal failure carrying the loader's
// own error line and hands back an empty Run, so the calling test goes on and reports its own
// mismatches too.
results::Run read_back(const std::string& text, const std::string& name) {
    const results::Expected<results::Run> r = results::load_run_text(text, name);
    EXPECT_TRUE(r) << results::error_text(r.error());
    return r ? *r : results::Run{};
}

// With `counted_only` set, keeps just the passes `results::counts` accepts: in the tests below,
// passes marked invalid drop out, while busy passes and the never-checked passes of a 1.0.0 file
// stay.
std::vector<std::uint32_t> frames_of(const results::Run& run, bool counted_only = true) {
    std::vector<std::uint32_t> frames;
    for (const results::Pass& p : run.passes)
        if (!counted_only || results::counts(p)) frames.push_back(p.frames);
    return frames;
}

// One CSV row for a pass of `frames` frames and nothing else measured, judged by a default
// PassValidity. It defaults to pass 1 of 6000 ms on short_run's description, so the tests vary
// only the field they are about.
std::string row(std::uint32_t frames, int pass = 1, std::uint32_t pass_ms = 6000,
                const RunDescription& run = short_run()) {
    PassResult r;
    r.frames = frames;
    return csv_row(run, pass, pass_ms, r, PassValidity{});
}

// `row` with its histogram field, before the format and the machine facts, made `histogram`.
// short_run's facts hold no separator: the fields after the histogram are found by their commas.
std::string with_histogram(const std::string& row, const std::string& histogram) {
    // Steps back one comma per machine column plus one for the format field, starting from the
    // row's last character. For "a,H,f,m1,m2" with two machine columns, `end` goes from 11 to 8,
    // then 5, then 3: the comma just after H.
    std::size_t end = row.size();
    for (std::size_t i = 0; i <= results::csv_machine_columns().size(); ++i)
        end = row.rfind(',', end - 1);
    // The comma before H gives its first character (2 in the example), so the splice yields "a," +
    // histogram + ",f,m1,m2".
    const std::size_t start = row.rfind(',', end - 1) + 1;
    return row.substr(0, start) + histogram + row.substr(end);
}

// The row with the odd CPU ends in "\r\n" and the last row has no line end at all, so all three
// line endings are read. 4294967295 is the largest count a 32-bit field holds.
TEST(ResultsFile, ReadsTheCountsThatCsvRowWrites) {
    // A CPU name with a separator and quotes is written quoted; the count still reads back.
    RunDescription odd = short_run();
    odd.cpu = "Maker \"X\" 8-core, 3.2 GHz";
    const std::string text = csv_header() + "\n" + row(1234, 1) + "\n" + row(0, 2, 6000, odd) +
                             "\r\n" + row(4294967295u, 3);  // last line without its line end
    const results::Run f = read_back(text, "r.csv");
    EXPECT_EQ(frames_of(f), (std::vector<std::uint32_t>{1234, 0, 4294967295u}));
    EXPECT_EQ(f.pass_ms, 6000u);
    // Differing values of one fact are joined with " / " in the order their rows came.
    EXPECT_EQ(results::fact_value(f, "cpu"), short_run().cpu + " / " + odd.cpu);
}

// Each case checks only that the error line starts with the expected text, so "row 3: " pins where
// a truncated row is found without pinning how it is described. Rows are numbered from 1, with the
// header as row 1.
TEST(ResultsFile, RejectsWhatIsNotAResultsFile) {
    const std::string header = csv_header() + "\n";
    const std::string good = row(100) + "\n";
    std::string bad_count = row(100);
    // Replaces the five characters ",100," so the separators on both sides stay in place and the
    // row keeps its field count.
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
         "r.csv: row 2: 45 fields where the header has 44"},
        {"count not a number", header + bad_count + "\n",
         "r.csv: row 2: frames: '1e3' is not a whole number"},
        {"negative count", header + row(100).replace(row(100).find(",100,"), 5, ",-5,") + "\n",
         "r.csv: row 2: frames: '-5' is not a whole number"},
        {"count beyond 32 bits",
         header + row(100).replace(row(100).find(",100,"), 5, ",4294967296,") + "\n",
         "r.csv: row 2: frames: '4294967296' is not a whole number"},
        {"empty line among rows", header + good + "\n" + good,
         "r.csv: row 3: 1 fields where the header has 44"},
        {"valid neither true nor false",
         header + row(100).replace(row(100).find(",true,"), 6, ",yes,") + "\n",
         "r.csv: row 2: valid: 'yes' is not true or false"},
        {"histogram of other bins",
         header + row(100) + "\n" + with_histogram(row(100), "1 2 3") + "\n",
         "r.csv: row 3: frame_histogram: has 3 bins, not 19"},
        {"histogram of words", header + with_histogram(row(100), "1 x") + "\n",
         "r.csv: row 2: frame_histogram: holds 'x', not a count"},
        {"passes of two lengths", header + good + row(20, 2, 300) + "\n",
         "r.csv: row 3: pass_ms: 300 ms after passes of 6000 ms"},
        {"unclosed quote", header + "\"" + good,
         "r.csv: not a teskarn-score results file: a "
         "quoted field is never closed"},
    };
    // ASSERT_FALSE returns from the whole test body when a case loads, so `r.error()` is only
    // reached on a failed load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const results::Expected<results::Run> r = results::load_run_text(c.text, "r.csv");
        ASSERT_FALSE(r);
        const std::string error = results::error_text(r.error());
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A file as 1.0.0 wrote it, byte for byte: its 17 columns and nothing after them.
TEST(ResultsFile, ReadsAFileOf100) {
    // Two 1.0.0 rows: a date in UTC written with "Z", and a quoted CPU name holding a comma that
    // must not split the field.
    const std::string text =
        "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,frame_median_us,"
        "frame_p99_us,draw_median_us,draw_p99_us,present_median_us,present_p99_us\n"
        "2026-12-01T10:00:00Z,1.0.0,SDL 2.26.5,offscreen,window surface + present thread,"
        "\"Maker CPU, 2.0 GHz\",1,6000,2432,20.26,20,2370.120,5012.330,1200.500,2100.000,"
        "1100.250,2900.000\n"
        "2026-12-01T10:00:06Z,1.0.0,SDL 2.26.5,offscreen,window surface + present thread,"
        "\"Maker CPU, 2.0 GHz\",2,6000,2417,20.14,20,2380.000,5100.000,1210.000,2150.000,"
        "1105.000,2950.000\n";
    const results::Run f = read_back(text, "old.csv");
    EXPECT_EQ(frames_of(f), (std::vector<std::uint32_t>{2432, 2417}));
    EXPECT_EQ(f.pass_ms, 6000u);
    // 1.0.0 checked nothing: its passes count, marked as never checked.
    for (const results::Pass& p : f.passes) {
        EXPECT_EQ(p.valid, Checked::not_checked);
        EXPECT_EQ(p.busy, Checked::not_checked);
        EXPECT_TRUE(p.histogram.empty());
    }
    EXPECT_EQ(f.date, "2026-12-01T10:00:00Z");
    // Facts keep the column order of the old header. The four facts 1.0.0 never recorded are
    // filled in as "unknown" rather than left out, so every run carries the same keys.
    const std::vector<results::Fact> described = {{"version", {"1.0.0"}},
                                                  {"platform", {"SDL 2.26.5"}},
                                                  {"driver", {"offscreen"}},
                                                  {"renderer", {"window surface + present thread"}},
                                                  {"cpu", {"Maker CPU, 2.0 GHz"}},
                                                  // Recorded since: unknown.
                                                  {"base_clock", {"unknown"}},
                                                  {"max_clock", {"unknown"}},
                                                  {"power_policy", {"unknown"}},
                                                  {"hypervisor", {"unknown"}}};
    EXPECT_EQ(f.description, described);
}

TEST(ResultsFile, LeavesOutPassesThatAreNotValidAndKeepsTheHistograms) {
    PassResult r;
    // Nineteen bins, the count the loader demands ("has 3 bins, not 19" above). Every row shares
    // this one histogram.
    r.histogram = {0, 0, 1, 5, 90, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PassValidity valid;
    PassValidity invalid;
    invalid.valid = false;
    invalid.reasons = {"the clock did not hold"};
    RunDescription d;
    d.driver = "x11";
    d.data_sha256 = "ab";
    // Captures `r` and `d` by reference and sets them before writing. Function calls are never
    // interleaved, so each row gets its own frames and driver whatever order the `+` operands
    // below are evaluated in.
    auto row_of = [&](std::uint32_t frames, const PassValidity& v, const std::string& driver) {
        r.frames = frames;
        d.driver = driver;
        return csv_row(d, 1, 6000, r, v) + "\n";
    };
    const std::string text = csv_header() + "\n" + row_of(2400, valid, "x11") +
                             row_of(900, invalid, "x11") + row_of(2410, valid, "offscreen") +
                             row_of(10, invalid, "x11");
    const results::Run f = read_back(text, "new.csv");
    // Only the two valid passes count; the invalid ones stay in the run for figures and reasons.
    EXPECT_EQ(frames_of(f), (std::vector<std::uint32_t>{2400, 2410}));
    EXPECT_EQ(frames_of(f, false), (std::vector<std::uint32_t>{2400, 900, 2410, 10}));
    const std::vector<Checked> expected_valid = {Checked::yes, Checked::no, Checked::yes,
                                                 Checked::no};
    for (std::size_t i = 0; i < expected_valid.size(); ++i) {
        EXPECT_EQ(f.passes[i].valid, expected_valid[i]) << i;
        EXPECT_EQ(f.passes[i].histogram, r.histogram) << i;
        // Reasons are kept only on invalid passes; valid ones read back with none.
        EXPECT_EQ(f.passes[i].reasons,
                  expected_valid[i] == Checked::yes ? std::vector<std::string>{} : invalid.reasons);
    }
    const results::Fact* drivers = results::find_fact(f, "driver");
    ASSERT_NE(drivers, nullptr);
    // The driver fact holds each distinct value once, in first-seen order: x11 from row 1,
    // offscreen from row 3.
    EXPECT_EQ(drivers->values, (std::vector<std::string>{"x11", "offscreen"}));
    EXPECT_EQ(results::fact_value(f, "data_sha256"), "ab");
    EXPECT_EQ(results::find_fact(f, "no_such_fact"), nullptr);
}

TEST(ResultsFile, NamesAFileThatCannotBeOpened) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "teskarn-no-such-results.csv";
    // Removing the file first makes it surely absent; remove returns false rather than throwing
    // when there is nothing to remove.
    std::filesystem::remove(missing);
    const results::Expected<results::Run> r = results::load_run_file(missing.string());
    ASSERT_FALSE(r);
    EXPECT_EQ(results::error_text(r.error()), missing.string() + ": no such file");
}

// The JSON lines of --json read as the CSV is: the description and the closing line passed over,
// busy passes marked, a line that is not a pass named by its number.
// Both shares of a pass, as the scorer measured them (fractions of 1), in percent in every form
// it writes: the history's file, --json and --results-file.
TEST(ResultsFile, EveryFormCarriesBothSharesInPercent) {
    // Shares are fractions of 1 here: 0.25 should read back as 25 % and 0.065 as 6.5 %. The 0.01
    // tolerance allows for the rounding of text forms.
    PassValidity v;
    v.others_share = 0.25;
    v.display_server_share = 0.065;
    PassResult r;
    r.frames = 100;
    const std::string csv = csv_header() + "\n" + csv_row(short_run(), 1, 6000, r, v) + "\n";
    // The JSON lines need the description line before the pass; the history form wraps the same
    // pass in a run record.
    const std::string lines = json_description(short_run(), "2026-12-14T05:00:00+00:00") + "\n" +
                              json_pass(short_run(), 1, 6000, r, v) + "\n";
    const std::string history = results::run_json(
        run_record(short_run(), 6000, "l", "2026-12-14T05:00:00+00:00", {result_pass(r, v)}));
    for (const auto& [text, name] :
         {std::pair{csv, "r.csv"}, std::pair{lines, "r.jsonl"}, std::pair{history, "r.json"}}) {
        SCOPED_TRACE(name);
        const results::Run f = read_back(text, name);
        ASSERT_EQ(f.passes.size(), 1u);
        EXPECT_NEAR(f.passes[0].others_percent, 25, 0.01);
        EXPECT_NEAR(f.passes[0].display_server_percent, 6.5, 0.01);
    }
}

TEST(ResultsFile, ReadsTheJsonLinesOfJson) {
    PassValidity busy;
    busy.busy = true;
    busy.others_share = 0.5;
    busy.display_server_share = 0.125;
    PassValidity invalid;
    invalid.valid = false;
    PassResult r;
    RunDescription d = short_run();
    d.machine.base_mhz = 2100;
    d.machine.max_mhz = 3700;
    d.machine.power_policy = "schedutil (acpi-cpufreq)";
    d.machine.hypervisor = host::Hypervisor::none;
    std::string text = json_description(d, "2026-12-14T05:00:00+00:00") + "\n";
    // One plain, one invalid and one busy pass, each line ended with "\r\n".
    for (const auto& [frames, v] :
         {std::pair{120u, PassValidity{}}, std::pair{7u, invalid}, std::pair{118u, busy}}) {
        r.frames = frames;
        text += json_pass(d, 1, 6000, r, v) + "\r\n";
    }
    // The closing summary line and the blank line after it are passed over rather than read as
    // passes.
    text += "{\"passes\":2,\"mean\":119.0,\"stdev\":1.4,\"min\":118,\"max\":120}\n\n";
    const results::Run f = read_back(text, "r.json");
    // The invalid pass with 7 frames drops out of the counts; the busy one with 118 stays and is
    // tallied separately by figures_of.
    EXPECT_EQ(frames_of(f), (std::vector<std::uint32_t>{120, 118}));
    EXPECT_EQ(results::figures_of(f).invalid, 1u);
    EXPECT_EQ(results::figures_of(f).busy, 1u);
    EXPECT_EQ(f.passes[2].busy, Checked::yes);
    // One unit for one name: the percent --json writes is the model's percent.
    EXPECT_DOUBLE_EQ(f.passes[2].others_percent, 50);
    EXPECT_DOUBLE_EQ(f.passes[2].display_server_percent, 12.5);
    // A default PassValidity carries a negative share, and it reads back as a negative percent,
    // which stands apart from a measured 0.
    EXPECT_LT(f.passes[0].display_server_percent, 0);
    EXPECT_EQ(f.pass_ms, 6000u);
    // When the run started: its description's date, not a pass's.
    EXPECT_EQ(f.date, "2026-12-14T05:00:00+00:00");
    // The whole description, the machine facts among it, as the lines wrote it.
    std::vector<results::Fact> described = {{"renderer", {presenter_text(d)}}};
    for (const DescriptionField& field : description_fields(d))
        described.push_back({field.key, {field.value}});
    EXPECT_EQ(f.description, described);
    // Hypervisor::none is written and read back as "no".
    EXPECT_EQ(results::fact_value(f, "hypervisor"), "no");

    const struct {
        std::string text;
        const char* error;
    } bad[] = {
        {json_description(short_run(), "") + "\n", "r.json: holds no pass"},
        {json_pass(short_run(), 1, 6000, r, PassValidity{}) + "\n{\"score\":1}\n",
         "r.json: line 2: neither a pass, a run's description, a closing mean nor a stress "
         "verdict"},
        {json_pass(short_run(), 1, 6000, r, PassValidity{}) + "\n{\"pass\":2,\"frames\":-1}\n",
         "r.json: line 2: frames: is negative"},
    };
    // Unlike the CSV cases, these errors must match exactly, with JSON lines numbered from 1.
    for (const auto& c : bad) {
        const results::Expected<results::Run> back = results::load_run_text(c.text, "r.json");
        ASSERT_FALSE(back) << c.error;
        EXPECT_EQ(results::error_text(back.error()), c.error);
    }
}

}  // namespace
