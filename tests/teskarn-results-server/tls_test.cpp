// HTTPS with the lab's own certificate: the client trusts it only through the certificate store
// it is given, as the system's settings give it.
#include <gtest/gtest.h>

#include "server_case.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

// A certificate authority of the test's own and a certificate it signed for 127.0.0.1.
bool make_certificates(const fs::path& folder) {
    const std::string ca_key = (folder / "ca.key").string(), ca = (folder / "ca.pem").string();
    const std::string key = (folder / "server.key").string(),
                      csr = (folder / "server.csr").string();
    const std::string cert = (folder / "server.pem").string(), ext = (folder / "ext.cnf").string();
    std::FILE* f = std::fopen(ext.c_str(), "w");
    if (f == nullptr) return false;
    std::fputs("subjectAltName=IP:127.0.0.1\n", f);
    std::fclose(f);
    const std::string log = (folder / "openssl.log").string();
    const std::vector<std::vector<std::string>> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days",
         "2", "-subj", "/CN=teskarn test authority"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj",
         "/CN=127.0.0.1"},
        {"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
         "-days", "2", "-extfile", ext},
    };
    for (const auto& step : steps)
        if (test_support::run_program("/usr/bin/openssl", step, log, log) != 0) return false;
    return true;
}

TEST_F(ServerCase, RunsAreSentOverHttpsToAServerTheClientTrusts) {
    const fs::path folder = test_support::make_temp_folder("teskarn-tls");
    ASSERT_TRUE(make_certificates(folder));
    server.stop();
    start_server(
        {"--cert", (folder / "server.pem").string(), "--key", (folder / "server.key").string()});
    const fs::path history = folder / "history";
    std::string path, error;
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
    test_support::ProgramOutput out = submit_with("/nonexistent/store.pem");
    EXPECT_EQ(out.status, 1) << out.out;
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
