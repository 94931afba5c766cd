// One fixture folder read two ways: sent to the server, and read by teskarn-score --history and
// --compare. The server shows the same runs, pass counts and verdicts the scorer prints.
#include <gtest/gtest.h>

#include <sstream>

#include "host/json.h"
#include "server_case.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

TEST_F(ServerCase, TheServerShowsWhatHistoryAndCompareSayOfTheSameFiles) {
    // Everything the scorer and this test write lives under this folder, which is removed at the
    // end.
    const fs::path folder = test_support::make_temp_folder("teskarn-parity");
    const fs::path history = folder / "history";
    struct Fixture {
        const char* label;
        const char* date;
        std::vector<std::uint32_t> counts;
        std::size_t invalid;
    };
    // Three runs of one machine. "slower" has counts about a tenth lower and one invalid pass, so
    // the comparison has a real difference to report.
    const std::vector<Fixture> fixtures = {
        {"base", "2026-10-01T09:00:00+02:00", {1000, 1002, 998, 1001}, 0},
        {"slower", "2026-10-02T09:00:00+02:00", {900, 905, 898, 902}, 1},
        {"same", "2026-10-03T09:00:00+02:00", {1001, 999, 1000, 1003}, 0},
    };
    // Each run becomes one result file in history, the folder that both --submit and --history
    // read.
    for (const Fixture& f : fixtures) {
        std::string path, error;
        ASSERT_TRUE(write_result_file(history.string(),
                                      sample_run(kMachineA, f.date, f.label, f.counts, f.invalid),
                                      path, error));
    }
    // HOME and XDG_DATA_HOME point into the temporary folder, so the scorer's own files stay
    // there. The token lets the submission be accepted.
    const std::map<std::string, std::string> env = {{"HOME", folder.string()},
                                                    {"XDG_DATA_HOME", (folder / "data").string()},
                                                    {"TESKARN_SERVER_TOKEN", token_a}};
    const std::string score = test_support::built_program("teskarn-score");
    // --submit sends every result file in history to the test server on loopback. A nonzero status
    // stops the test before anything is compared.
    const test_support::ProgramOutput sent =
        test_support::run_captured(score,
                                   {"--submit", "http://127.0.0.1:" + std::to_string(server.port()),
                                    "--history-dir", history.string()},
                                   env);
    ASSERT_EQ(sent.status, 0) << sent.out;

    // The runs and their valid/all pass counts, as --history lists them.
    const test_support::ProgramOutput listed =
        test_support::run_captured(score, {"--history", history.string()}, env);
    ASSERT_EQ(listed.status, 0) << listed.err;
    host::Json machine;
    host::JsonFault fault;
    ASSERT_TRUE(
        host::parse_json(http(server.port(), "GET", "/api/machines/lab-a").body, machine, fault))
        << fault.what;
    ASSERT_TRUE(machine.contains("runs"));
    const host::Json& runs = machine["runs"];
    ASSERT_EQ(runs.size(), fixtures.size());
    // For each run the server reports, its label and its "valid/all" pass count must both appear
    // on one line of the --history listing.
    for (const host::Json& run : runs) {
        const std::string label = run.value("label", "");
        const std::string counts = std::to_string(run.value("valid_passes", -1)) + "/" +
                                   std::to_string(run.value("passes", -1));
        bool found = false;
        std::istringstream lines(listed.out);
        for (std::string line; std::getline(lines, line);)
            found = found || (line.find(" " + label + " ") != std::string::npos &&
                              line.find(" " + counts + " ") != std::string::npos);
        EXPECT_TRUE(found) << label << " " << counts << " not in\n" << listed.out;
    }

    // The comparison, line for line.
    const test_support::ProgramOutput compared = test_support::run_captured(
        score, {"--compare", "base", "slower", "same", "--history-dir", history.string()}, env);
    ASSERT_EQ(compared.status, 0) << compared.err;
    host::Json api;
    ASSERT_TRUE(host::parse_json(
        http(server.port(), "GET", "/api/compare?run=base&run=slower&run=same").body, api, fault))
        << fault.what;
    ASSERT_TRUE(api.contains("lines") && api["lines"].is_array());
    std::string server_text;
    // Each server line gets its own '\n', so the joined text can equal the scorer's standard
    // output byte for byte.
    for (const host::Json& line : api["lines"]) server_text += line.get<std::string>() + "\n";
    // This requires at least one verdict to report a difference, so the equality below is not met
    // by two empty comparisons.
    EXPECT_NE(server_text.find("beyond the noise"), std::string::npos) << server_text;
    EXPECT_EQ(server_text, compared.out);
    std::error_code ec;
    // Removal errors are ignored so they cannot fail the test.
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace server_test
