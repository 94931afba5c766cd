// Reading back a results file: the counts of what csv_row writes, and one clear line for every
// way a file can fail to be one.
#include "results_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "score_report.h"

namespace {

RunInfo info() {
    return RunInfo{"1.0.0", "SDL 2.26.5", "offscreen", "window surface", "Some CPU"};
}

std::string row(std::uint32_t frames, int pass = 1, std::uint32_t pass_ms = 6000,
                RunInfo run = info()) {
    PassResult r;
    r.frames = frames;
    return csv_row(run, pass, pass_ms, r);
}

TEST(ResultsFile, ReadsTheCountsThatCsvRowWrites) {
    // A CPU name with a separator and quotes is written quoted; the count still reads back.
    RunInfo odd = info();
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
        {"header without a column", csv_header().substr(0, csv_header().rfind(',')) + "\n" + good,
         "r.csv: not a teskarn-score results file: row 1 is not the header"},
        {"truncated row", header + good + row(101).substr(0, 40) + "\n", "r.csv: row 3: "},
        {"extra field", header + row(100) + ",x\n",
         "r.csv: row 2: 18 fields where the header has 17"},
        {"count not a number", header + bad_count + "\n",
         "r.csv: row 2: the frame count '1e3' is not a whole number"},
        {"negative count", header + row(100).replace(row(100).find(",100,"), 5, ",-5,") + "\n",
         "r.csv: row 2: the frame count '-5' is not a whole number"},
        {"count beyond 32 bits",
         header + row(100).replace(row(100).find(",100,"), 5, ",4294967296,") + "\n",
         "r.csv: row 2: the frame count '4294967296' is not a whole number"},
        {"empty line among rows", header + good + "\n" + good,
         "r.csv: row 3: 1 fields where the header has 17"},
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

TEST(ResultsFile, NamesAFileThatCannotBeOpened) {
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "teskarn-no-such-results.csv";
    std::filesystem::remove(missing);
    ResultsFile f;
    std::string error;
    EXPECT_FALSE(read_results_file(missing.string(), f, error));
    EXPECT_EQ(error.rfind("cannot open " + missing.string() + ": ", 0), 0u) << error;
}

}  // namespace
