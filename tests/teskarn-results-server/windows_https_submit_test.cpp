// The Windows edition's teskarn-score.exe, under Wine, sending its history over HTTPS to this
// server on loopback, trusting the test's own certificate authority only once it is put into
// the Windows Trusted Root store the way an administrator's tool puts it there. The Wine prefix
// is the test's own, made fresh and removed afterwards: what it comes to trust stays in it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "server_case.h"
#include "test_authority.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

// Wine makes a prefix in a minute on a loaded machine; a program in it starts in seconds.
constexpr const char* kFirstRunSeconds = "300";
constexpr const char* kRunSeconds = "120";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

// Windows programs under a Wine prefix of their own, with a private HOME and data folders.
class PrivateWine {
  public:
    explicit PrivateWine(std::string build)
        : build_(std::move(build)), folder_(test_support::make_temp_folder("teskarn-wine-tls")) {}
    PrivateWine(const PrivateWine&) = delete;
    PrivateWine& operator=(const PrivateWine&) = delete;
    ~PrivateWine() {
        // The prefix's own server lingers after its last program; only it is stopped.
        test_support::run_captured(kWineServer, {"-k"}, environment({}));
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    const fs::path& folder() const { return folder_; }

    // `program` of the Windows build (teskarn-score.exe, trust-authority.exe), bounded in time.
    test_support::ProgramOutput run(const std::string& program,
                                    const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& extra = {}) {
        std::vector<std::string> all = {
            "--kill-after=10", started_ ? kRunSeconds : kFirstRunSeconds,
            std::string(TESKARN_SOURCE_DIR) + "/cmake/wine-run.sh", build_ + "/" + program};
        all.insert(all.end(), args.begin(), args.end());
        started_ = true;
        return test_support::run_captured("/usr/bin/timeout", all, environment(extra));
    }

  private:
    std::map<std::string, std::string> environment(std::map<std::string, std::string> env) const {
        env["HOME"] = folder_.string();
        env["XDG_DATA_HOME"] = (folder_ / "data").string();
        // Wine's drive Z: is the Unix root.
        env["LOCALAPPDATA"] = "Z:" + (folder_ / "local").string();
        env["TESKARN_WINEPREFIX"] = (folder_ / "prefix").string();
        env["WINEPREFIX"] = (folder_ / "prefix").string();
        return env;
    }

    std::string build_;
    fs::path folder_;
    bool started_ = false;
};

// One submit over HTTPS, in order: each row starts from what the rows before it left.
struct HttpsRow {
    const char* what;
    const char* certificate;  // the server certificate shown (made for `kCertificateNames`)
    bool trust_first;         // the authority put into the Trusted Root store before the submit
    const char* host;
    int status;             // the scorer's exit code
    const char* says;       // a line the scorer prints
    const char* runs_kept;  // the runs on the server afterwards
};

struct CertificateNames {
    const char* stem;
    const char* names;
};
constexpr CertificateNames kCertificateNames[] = {
    {"loopback", "IP:127.0.0.1,DNS:localhost"},
    {"elsewhere", "DNS:results.invalid"},
};

TEST_F(ServerCase, TheWindowsEditionSubmitsOverHttpsUnderWine) {
    const char* windows_build = std::getenv("TESKARN_WINDOWS_BUILD");
    if (windows_build == nullptr || *windows_build == '\0')
        GTEST_SKIP() << "no Windows build named in TESKARN_WINDOWS_BUILD (make test-windows)";
    ASSERT_TRUE(fs::exists(fs::path(windows_build) / "trust-authority.exe"))
        << "build it: cmake --build " << windows_build << " --target trust-authority";
    PrivateWine wine(windows_build);
    const fs::path pki = wine.folder() / "pki";
    fs::create_directories(pki);
    std::string error;
    ASSERT_TRUE(make_test_authority(pki, error)) << error;
    for (const CertificateNames& c : kCertificateNames)
        ASSERT_TRUE(make_server_certificate(pki, c.stem, c.names, error)) << error;
    const fs::path history = wine.folder() / "history";
    std::string path;
    ASSERT_TRUE(write_result_file(
        history.string(),
        sample_run(kMachineA, "2026-12-03T09:00:00Z", "windows over https", {880, 881}), path,
        error))
        << error;

    // Wine matches a certificate's DNS names to the server's name, not its IP addresses: the
    // server is named as a lab names its own.
    const HttpsRow rows[] = {
        {"an authority Windows does not trust", "loopback", false, "localhost", 1,
         "the server's certificate", "0"},
        {"the authority in the Trusted Root store", "loopback", true, "localhost", 0,
         "sent 1 of 1 pending runs (0 stored before); 0 pending", "1"},
        {"a certificate made out to another name", "elsewhere", false, "localhost", 1,
         "the server's certificate", "1"},
        // A new server address is a new outbox: the run is sent again, and stored once.
        {"the right certificate again", "loopback", false, "localhost", 0,
         "sent 1 of 1 pending runs (1 stored before); 0 pending", "1"},
    };
    std::string shown;
    for (const HttpsRow& row : rows) {
        SCOPED_TRACE(row.what);
        if (shown != row.certificate) {
            server.stop();
            start_server({"--cert", (pki / (std::string(row.certificate) + ".pem")).string(),
                          "--key", (pki / (std::string(row.certificate) + ".key")).string()});
            shown = row.certificate;
        }
        if (row.trust_first) {
            const test_support::ProgramOutput trusted =
                wine.run("trust-authority.exe", {"Z:" + (pki / "ca.cer").string()});
            ASSERT_EQ(trusted.status, 0) << trusted.out << trusted.err;
        }
        const std::string url =
            "https://" + std::string(row.host) + ":" + std::to_string(server.port());
        const test_support::ProgramOutput out = wine.run(
            "teskarn-score.exe", {"--submit", url, "--history-dir", "Z:" + history.string()},
            {{"TESKARN_SERVER_TOKEN", token_a}, {"TESKARN_SUBMIT_SECONDS", "3"}});
        EXPECT_EQ(out.status, row.status) << out.out << out.err;
        EXPECT_NE(out.out.find(row.says), std::string::npos) << out.out << out.err;
        EXPECT_EQ(count("runs"), row.runs_kept);
    }
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT label FROM runs"), "windows over https");
}

}  // namespace
}  // namespace server_test
