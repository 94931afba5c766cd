/*
 * Makes a throwaway certificate authority and server certificates for tests by running the openssl
 * command in a folder. make_test_authority must run first, since make_server_certificate signs
 * with the ca.pem and ca.key it leaves there. Every step of both writes openssl's output to one
 * log in that folder, and that log is what a failure reports.
 */
#include "test_authority.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "support/platform.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOpenssl = "/usr/bin/openssl";
// Long enough for any test run, short enough that a leaked key is worth nothing.
constexpr const char* kDays = "2";

// Runs each argument list as one openssl call, in order, and stops at the first that exits
// nonzero; the error then names that step's subcommand, such as "req", and adds the log's text.
bool run_steps(const fs::path& folder, const std::vector<std::vector<std::string>>& steps,
               std::string& error) {
    const std::string log = (folder / "openssl.log").string();
    for (const auto& step : steps) {
        if (test_support::run_program(kOpenssl, step, log, log) != 0) {
            std::ifstream in(log);
            std::ostringstream said;
            said << in.rdbuf();
            error = "openssl " + step[0] + " failed: " + said.str();
            return false;
        }
    }
    return true;
}

}  // namespace

bool make_test_authority(const fs::path& folder, std::string& error) {
    // The second step converts the pem the first just wrote, so their order matters; -nodes leaves
    // ca.key unencrypted.
    const std::string key = (folder / "ca.key").string(), pem = (folder / "ca.pem").string();
    return run_steps(
        folder,
        {{"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem, "-days",
          kDays, "-subj", "/CN=teskarn test authority"},
         {"x509", "-in", pem, "-outform", "DER", "-out", (folder / "ca.cer").string()}},
        error);
}

bool make_server_certificate(const fs::path& folder, const std::string& stem,
                             const std::string& names, std::string& error) {
    const std::string key = (folder / (stem + ".key")).string();
    const std::string request = (folder / (stem + ".csr")).string();
    const std::string extensions = (folder / (stem + ".cnf")).string();
    {
        std::ofstream out(extensions);
        out << "subjectAltName=" << names << "\n";
        if (!out) {
            error = "cannot write " + extensions;
            return false;
        }
    }
    // -CAcreateserial lets openssl create the serial file beside the authority when none exists
    // yet.
    return run_steps(
        folder,
        {{"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj",
          "/CN=teskarn test server"},
         {"x509", "-req", "-in", request, "-CA", (folder / "ca.pem").string(), "-CAkey",
          (folder / "ca.key").string(), "-CAcreateserial", "-out",
          (folder / (stem + ".pem")).string(), "-days", kDays, "-extfile", extensions}},
        error);
}

}  // namespace server_test
