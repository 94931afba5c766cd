// The Windows edition's teskarn-score.exe, under Wine, sending its history to this server on
// loopback through WinHTTP. `make test-windows` names its Windows build in TESKARN_WINDOWS_BUILD;
// without one (a Linux-only test run) there is no Windows program to run, and the test says so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "server_case.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

TEST_F(ServerCase, TheWindowsEditionSubmitsUnderWine) {
    const char* windows_build = std::getenv("TESKARN_WINDOWS_BUILD");
    if (windows_build == nullptr || *windows_build == '\0')
        GTEST_SKIP() << "no Windows build named in TESKARN_WINDOWS_BUILD (make test-windows)";
    const fs::path home = test_support::make_temp_folder("teskarn-wine-submit");
    const fs::path history = home / "history";
    std::string path, error;
    ASSERT_TRUE(write_result_file(
        history.string(), sample_run(kMachineA, "2026-12-03T09:00:00Z", "from windows", {880, 881}),
        path, error))
        << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    // Wine's drive Z: is the Unix root.
    const test_support::ProgramOutput out = test_support::run_captured(
        std::string(TESKARN_SOURCE_DIR) + "/cmake/wine-run.sh",
        {std::string(windows_build) + "/teskarn-score.exe", "--submit", url, "--history-dir",
         "Z:" + history.string()},
        {{"HOME", home.string()},
         {"TESKARN_WINEPREFIX", std::string(windows_build) + "/wineprefix"},
         {"TESKARN_SERVER_TOKEN", token_a},
         {"TESKARN_SUBMIT_SECONDS", "30"}});
    EXPECT_EQ(out.status, 0) << out.out << out.err;
    EXPECT_NE(out.out.find("sent 1 of 1 pending runs"), std::string::npos) << out.out << out.err;
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT label FROM runs"), "from windows");
    // Acknowledged in the folder as on Linux: a second submit has nothing to send.
    const test_support::ProgramOutput again = test_support::run_captured(
        std::string(TESKARN_SOURCE_DIR) + "/cmake/wine-run.sh",
        {std::string(windows_build) + "/teskarn-score.exe", "--submit", url, "--history-dir",
         "Z:" + history.string()},
        {{"HOME", home.string()},
         {"TESKARN_WINEPREFIX", std::string(windows_build) + "/wineprefix"},
         {"TESKARN_SERVER_TOKEN", token_a},
         {"TESKARN_SUBMIT_SECONDS", "30"}});
    EXPECT_NE(again.out.find("sent 0 of 0 pending runs"), std::string::npos) << again.out;
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
}  // namespace server_test
