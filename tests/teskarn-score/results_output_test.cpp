// What --results-file will append to: this version's form only, checked before measuring.
#include "results_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/platform.h"

namespace {

TEST(ResultsOutput, NamesWhatAFileOfAnotherFormHolds) {
    // header_100 is the 1.0.0 header. columns counts the current header's fields as its commas
    // plus one.
    const std::string header_100 = csv_header_1_0();
    const std::string header = csv_header();
    const auto columns = std::count(header.begin(), header.end(), ',') + 1;
    // The form before the display server's share had a column of its own.
    std::string before_display_server = csv_header();
    // 21 is the length of ",display_server_share", comma included, so the erase removes exactly
    // that field and the comma before it.
    before_display_server.erase(before_display_server.find(",display_server_share"), 21);
    const struct {
        std::string header;
        std::string holds;
    } cases[] = {
        {csv_header(), ""},
        {header_100, "results of teskarn-score 1.0.0 (17 columns)"},
        {header_100 + ",os,kernel", "results of another form (19 columns, with no format version)"},
        {csv_header() + ",later",
         "results of another form (" + std::to_string(columns + 1) + " columns)"},
        {before_display_server,
         "results of another form (" + std::to_string(columns - 1) + " columns)"},
        {"name,score", "no teskarn-score results (its first row is not their header)"},
        {"", "no teskarn-score results (its first row is not their header)"},
    };
    // An empty result means the header is this version's own. Any other result names what the file
    // holds: the 1.0.0 header, a header with no format version, or a column count different from
    // the current header's.
    for (const auto& c : cases) EXPECT_EQ(foreign_results_form(c.header), c.holds) << c.header;
}

TEST(ResultsOutput, ACheckLeavesNoFileBehind) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test processes apart, and removing the folder first keeps
    // leftovers from an earlier run from making it non-empty.
    const fs::path dir = fs::temp_directory_path() /
                         ("results-output-test-" + std::to_string(test_support::process_id()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    EXPECT_TRUE(check_results_file((dir / "new.csv").string(), error)) << error;
    EXPECT_TRUE(check_report_path((dir / "page.html").string(), error)) << error;
    // Neither check may create the file it checks.
    EXPECT_TRUE(fs::is_empty(dir));
    // This version's own file is taken, with Windows line ends too.
    std::ofstream(dir / "ours.csv", std::ios::binary) << csv_header() << "\r\n";
    EXPECT_TRUE(check_results_file((dir / "ours.csv").string(), error)) << error;
    EXPECT_FALSE(check_results_file(dir.string(), error));
    // The message must match exactly: the path followed by "it is a folder".
    EXPECT_EQ(error, "cannot write " + dir.string() + ": it is a folder");
    fs::remove_all(dir);
}

}  // namespace
