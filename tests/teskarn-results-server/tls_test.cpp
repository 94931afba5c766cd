// HTTPS with the lab's own certificate: the client trusts it only through the certificate store
// it is given, as the system's settings give it.
#include <gtest/gtest.h>

#include "server_case.h"
#include "test_authority.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

TEST_F(ServerCase, RunsAreSentOverHttpsToAServerTheClientTrusts) {
    const fs::path folder = test_support::make_temp_folder("teskarn-tls");
    std::string error;
    ASSERT_TRUE(make_test_authority(folder, error)) << error;
    ASSERT_TRUE(make_server_certificate(folder, "server", "IP:127.0.0.1", error)) << error;
    server.stop();
    start_server(
        {"--cert", (folder / "server.pem").string(), "--key", (folder / "server.key").string()});
    const fs::path history = folder / "history";
    std::string path;
    ASSERT_TRUE(write_result_file(history.string(),
                                  sample_run(kMachineA, "2026-12-03T00:00:00Z", "tls", {800, 801}),
                                  path, error));
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port());
    auto submit_with = [&](const std::string& store) {
        std::map<std::string, std::string> env = {{"HOME", folder.string()},
                                                  {"XDG_DATA_HOME", (folder / "data").string()},
                                                  {"TESKARN_SERVER_TOKEN", token_a},
                                                  {"TESKARN_SUBMIT_SECONDS", "1"},
                                                  {"SSL_CERT_FILE", store}};
        return test_support::run_captured(test_support::built_program("teskarn-score"),
                                          {"--submit", url, "--history-dir", history.string()},
                                          env);
    };
    // Not trusted without the lab's authority: nothing is sent, the run stays pending.
    // Said at once: sending again cannot mend a certificate.
    test_support::ProgramOutput out = submit_with("/nonexistent/store.pem");
    EXPECT_EQ(out.status, 1) << out.out;
    EXPECT_NE(out.out.find("sending again cannot mend this"), std::string::npos) << out.out;
    EXPECT_EQ(count("runs"), "0");
    out = submit_with((folder / "ca.pem").string());
    EXPECT_EQ(out.status, 0) << out.out << out.err;
    EXPECT_EQ(count("runs"), "1");
    // Plain HTTP to the TLS port is no way in.
    EXPECT_NE(http(server.port(), "GET", "/health").status, 200);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace server_test
