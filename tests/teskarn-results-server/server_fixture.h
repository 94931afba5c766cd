// What the results server's tests stand on: a private PostgreSQL cluster in a temporary folder
// (its own socket folder, no TCP), the server started on 127.0.0.1 on a free port, and a plain
// HTTP client that can also send what no honest client sends. Everything started is stopped
// and removed when its object goes, also when a test fails.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "results/history_file.h"
#include "results/run.h"
#include "support/platform.h"

namespace server_test {

class PrivateCluster {
  public:
    PrivateCluster() = default;
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;
    ~PrivateCluster() { remove(); }

    // initdb and start; false with what failed in `error`.
    bool create(std::string& error);
    bool start(std::string& error);
    // Stops at once (as a crash would, the write-ahead log recovers it on start).
    bool stop_now();
    void remove();
    // A libpq connection string to the cluster's database.
    std::string conninfo() const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    int as_owner(const std::vector<std::string>& command, const std::string& log = {});
    std::filesystem::path folder_;
    bool running_ = false;
};

class ServerProcess {
  public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts teskarn-results-server on 127.0.0.1 on a free port with `extra` arguments (plain
    // HTTP unless they name a certificate); false with its output in `error`.
    bool start(const std::string& conninfo, const std::vector<std::string>& extra,
               std::string& error);
    void stop();
    // SIGKILL, as a crash.
    void kill_now();
    int port() const { return port_; }

  private:
    test_support::Child child_;
    std::filesystem::path folder_;
    int port_ = 0;
};

// One run of the server's command line against the cluster (token add ..., hide ...).
test_support::ProgramOutput server_command(const std::string& conninfo,
                                           const std::vector<std::string>& args);

struct HttpAnswer {
    int status = 0;  // 0: the connection closed with no answer
    std::string headers;
    std::string body;
};

// Sends `raw` (a whole request, or a part) to 127.0.0.1:port and reads until the server closes.
HttpAnswer raw_http(int port, const std::string& raw);
// Sends `raw` and closes the connection at once, as a client killed mid-send does.
void send_and_vanish(int port, const std::string& raw);
// A request with a body and an optional bearer token.
HttpAnswer http(int port, const std::string& method, const std::string& target,
                const std::string& body = {}, const std::string& token = {},
                const std::vector<std::string>& extra_headers = {});

// A run as the history writes it: `valid_counts` valid passes and `invalid` invalid ones.
results::Run sample_run(const std::string& machine, const std::string& date,
                        const std::string& label, const std::vector<std::uint32_t>& valid_counts,
                        std::size_t invalid = 0);
// The run as the history's file holds it.
inline std::string result_json(const results::Run& run) {
    return results::run_json(run);
}
// The run's file with `label` put in as it is, byte for byte, NUL written as \u0000: a body
// no writer of ours makes (the writer turns bytes that are not UTF-8 into U+FFFD).
std::string result_json_with_raw_label(results::Run run, const std::string& label);

// A single value from the cluster (first row, first column), or the error.
std::string query_value(const std::string& conninfo, const std::string& sql);

}  // namespace server_test
