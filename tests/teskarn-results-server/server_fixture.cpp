/*
 * Gives each results-server test its own PostgreSQL cluster and server process, plus a client that
 * writes raw bytes to the server. PrivateCluster::create copies an empty cluster that initdb makes
 * once per build. When the test runs as root, the cluster is run as the postgres user, and it is
 * reached only through a socket in its temporary folder. ServerProcess starts the built server on
 * port 0 and waits for the port file the server writes. raw_http and send_and_vanish talk to the
 * server over loopback sockets, and http builds ordinary requests on top of them. sample_run,
 * result_json_with_raw_label, query_value and server_command make run bodies and reach the
 * database and the server's command line.
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "database.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

// The cluster's own port number names its socket file only: it listens on no TCP port.
constexpr int kSocketPort = 5432;
constexpr auto kStartWait = std::chrono::seconds(30);
constexpr const char* kOwner = "postgres";  // initdb and pg_ctl refuse root

// Looks in each version folder under /usr/lib/postgresql for bin/<program> and returns the first
// one found, in directory order. If none is found or the folder is missing, it returns the bare
// name, so the program is looked up on PATH.
std::string postgres_bin(const std::string& program) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path p = entry.path() / "bin" / program;
        if (fs::exists(p)) return p.string();
    }
    return program;
}

// A file that is missing or unreadable gives an empty string, so the error messages built from it
// may be empty.
std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// When not root, the command runs as the current user. As root, it runs through runuser as
// postgres. Both the output and the errors go to `log`.
int PrivateCluster::as_owner(const std::vector<std::string>& command, const std::string& log) {
    if (geteuid() != 0)
        return test_support::run_program(command[0], {command.begin() + 1, command.end()}, log,
                                         log);
    std::vector<std::string> args = {"-u", kOwner, "--"};
    args.insert(args.end(), command.begin(), command.end());
    return test_support::run_program("/usr/sbin/runuser", args, log, log);
}

bool PrivateCluster::create(std::string& error) {
    folder_ = test_support::make_temp_folder("teskarn-pg");
    // The files are owned by the effective user unless that user is root. In that case the
    // postgres account's ids are used.
    uid_t owner_uid = geteuid();
    gid_t owner_gid = getegid();
    if (geteuid() == 0) {
        const passwd* pw = getpwnam(kOwner);
        if (pw == nullptr) {
            error = "there is no postgres user (is PostgreSQL installed?)";
            return false;
        }
        owner_uid = pw->pw_uid;
        owner_gid = pw->pw_gid;
    }
    // Changes the owner of one path. For a non-root user this is a chown to its own ids.
    auto give = [&](const fs::path& p) { return chown(p.c_str(), owner_uid, owner_gid) == 0; };
    if (!give(folder_)) {
        error = "cannot give " + folder_.string() + " to the postgres user";
        return false;
    }
    // initdb takes seconds on a busy machine: it is run once per build, and each test's cluster
    // is a copy of that empty one.
    const fs::path initial = fs::path(TESKARN_BINARY_DIR) / "postgres-initial-cluster";
    // PG_VERSION marks a finished cluster. initdb writes into this test's folder and the result is
    // renamed into place, so a half-made cluster is never seen under the shared name.
    if (!fs::exists(initial / "PG_VERSION")) {
        const std::string log = (folder_ / "initdb.log").string();
        const fs::path made = folder_ / "initial";
        // Trust authentication for the user teskarn lets conninfo connect with no password.
        if (as_owner({postgres_bin("initdb"), "-D", made.string(), "-U", "teskarn", "-A", "trust",
                      "-E", "UTF8", "--locale=C", "--no-sync"},
                     log) != 0) {
            error = "initdb failed: " + read_all(log);
            return false;
        }
        std::error_code ec;
        // If the rename fails because another test got there first, the made copy stays in folder_
        // and is removed with it.
        fs::rename(made, initial, ec);  // another test may have made it first: either serves
    }
    std::error_code ec;
    const fs::path data = folder_ / "data";
    fs::copy(initial, data, fs::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy the initial cluster: " + ec.message();
        return false;
    }
    // Every copied file is handed over. Once one chown fails, `given` stays false and the rest are
    // skipped by the && short-circuit.
    bool given = give(data);
    for (const auto& entry : fs::recursive_directory_iterator(data))
        given = given && give(entry.path());
    // PostgreSQL refuses a data folder that others can read, so it is narrowed to the owner only.
    fs::permissions(data, fs::perms::owner_all, ec);
    if (!given || ec) {
        error = "cannot give the cluster's files to the postgres user";
        return false;
    }
    return start(error);
}

bool PrivateCluster::start(std::string& error) {
    const std::string log = (folder_ / "server.log").string();
    // -k puts the socket in the test's folder, and an empty listen_addresses opens no TCP port.
    // The port number only names the socket file, so clusters of parallel tests do not clash.
    const std::string options = "-k " + folder_.string() + " -p " + std::to_string(kSocketPort) +
                                " -c listen_addresses='' -c max_connections=300";
    // With -w, pg_ctl waits for the server to accept connections, for up to 60 seconds.
    if (as_owner({postgres_bin("pg_ctl"), "-D", (folder_ / "data").string(), "-l", log, "-o",
                  options, "-w", "-t", "60", "start"},
                 (folder_ / "pg_ctl.log").string()) != 0) {
        // The server's own log is reported, not pg_ctl's, since it holds the reason a start
        // failed.
        error = "pg_ctl start failed: " + read_all(log);
        return false;
    }
    running_ = true;
    return true;
}

bool PrivateCluster::stop_now() {
    // running_ is cleared before the stop is tried, so a failed stop is not tried again by
    // remove().
    if (!running_) return true;
    running_ = false;
    return as_owner({postgres_bin("pg_ctl"), "-D", (folder_ / "data").string(), "-m", "immediate",
                     "-w", "stop"}) == 0;
}

// Calling remove again does nothing more: running_ is false and folder_ is empty.
void PrivateCluster::remove() {
    stop_now();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

// libpq reads a host that is a folder path as the folder of a Unix socket. Before create, folder_
// is empty and so is the host.
std::string PrivateCluster::conninfo() const {
    return "host=" + folder_.string() + " port=" + std::to_string(kSocketPort) +
           " user=teskarn dbname=postgres connect_timeout=10";
}

bool ServerProcess::start(const std::string& conninfo, const std::vector<std::string>& extra,
                          std::string& error) {
    folder_ = test_support::make_temp_folder("teskarn-server");
    const fs::path port_file = folder_ / "port";
    const fs::path log = folder_ / "server.log";
    // Port 0 lets the server pick a free port, which it writes to the port file. Four threads are
    // asked for.
    std::vector<std::string> args = {
        "serve", "--database",  conninfo,           "--listen",  "127.0.0.1", "--port",
        "0",     "--port-file", port_file.string(), "--threads", "4"};
    bool tls = false;
    // Any "--cert" among the extra arguments turns TLS on. Without one, the server is told to use
    // plain HTTP.
    for (const std::string& a : extra) tls = tls || a == "--cert";
    if (!tls) args.push_back("--plain-http");
    args.insert(args.end(), extra.begin(), extra.end());
    if (!child_.start(test_support::built_program("teskarn-results-server"), args, log.string(),
                      log.string())) {
        error = "cannot start teskarn-results-server";
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + kStartWait;
    // Polls every 20 ms for up to 30 seconds. A port file that does not parse gives 0, and start
    // returns false.
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(port_file)) {
            port_ = std::atoi(read_all(port_file).c_str());
            return port_ > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the child is killed, so a server that never came up does not outlive the test.
    child_.kill();
    error = "teskarn-results-server did not start: " + read_all(log);
    return false;
}

void ServerProcess::stop() {
    child_.kill();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

void ServerProcess::kill_now() {
    child_.kill();
}

// --database and the conninfo are appended after the caller's arguments.
test_support::ProgramOutput server_command(const std::string& conninfo,
                                           const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("--database");
    all.push_back(conninfo);
    return test_support::run_captured(test_support::built_program("teskarn-results-server"), all);
}

namespace {

// The 30-second receive timeout ends raw_http's read loop if the server never closes. recv then
// returns -1.
int connect_loopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void send_all(int fd, const std::string& raw) {
    for (std::size_t at = 0; at < raw.size();) {
        // MSG_NOSIGNAL turns a peer that has closed into an error rather than a SIGPIPE that would
        // end the test. Sending stops at the first error, for example once the server has answered
        // an oversized request and closed.
        const ssize_t n = send(fd, raw.data() + at, raw.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace

void send_and_vanish(int port, const std::string& raw) {
    const int fd = connect_loopback(port);
    if (fd < 0) return;
    send_all(fd, raw);
    close(fd);
}

// Status 0 means no connection, no bytes, no leading "HTTP/1." or no blank line after the headers.
HttpAnswer raw_http(int port, const std::string& raw) {
    HttpAnswer answer;
    const int fd = connect_loopback(port);
    if (fd < 0) return answer;
    send_all(fd, raw);
    std::string got;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    const std::size_t end = got.find("\r\n\r\n");
    if (got.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
    // "HTTP/1.1 " is 9 characters, so for "HTTP/1.1 413 ..." atoi reads 413.
    answer.status = std::atoi(got.c_str() + 9);
    answer.headers = got.substr(0, end);
    // The body is the bytes after the blank line as sent, not decoded from any chunked framing.
    answer.body = got.substr(end + 4);
    return answer;
}

HttpAnswer http(int port, const std::string& method, const std::string& target,
                const std::string& body, const std::string& token,
                const std::vector<std::string>& extra_headers) {
    // Connection: close makes the server end the connection after answering, which is what
    // raw_http reads until.
    std::string raw =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.empty()) raw += "Authorization: Bearer " + token + "\r\n";
    for (const std::string& h : extra_headers) raw += h + "\r\n";
    // Only POST gets a Content-Length, even when the body is empty.
    if (method == "POST") raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    raw += "\r\n" + body;
    return raw_http(port, raw);
}

results::Run sample_run(const std::string& machine, const std::string& date,
                        const std::string& label, const std::vector<std::uint32_t>& valid_counts,
                        std::size_t invalid) {
    results::Run r;
    r.program = "teskarn-score";
    r.date = date;
    r.label = label;
    r.machine = machine;
    r.pass_ms = 6000;
    r.histogram_edges_us = {8000, 16000, 33000};
    r.description = {
        {"os", {"Debian GNU/Linux 12"}}, {"cpu", {"Test CPU 3000"}}, {"driver", {"x11"}}};
    // Each valid pass splits its frames into two halves of the histogram. For an odd count such as
    // 101 that gives 50 and 50. Each valid pass carries one passed check.
    for (const std::uint32_t frames : valid_counts) {
        results::Pass p;
        p.frames = frames;
        p.histogram = {frames / 2, frames / 2, 0, 0};
        p.checks = {{"frame pacing", "passed", "steady", 0.5}};
        r.passes.push_back(p);
    }
    // Invalid passes have 10 frames, are marked busy and give one reason, so they count among busy
    // passes.
    for (std::size_t i = 0; i < invalid; ++i) {
        results::Pass p;
        p.frames = 10;
        p.valid = results::Checked::no;
        p.busy = results::Checked::yes;
        p.others_percent = 50;
        p.display_server_percent = 12.5;
        p.reasons = {"another program took the processor"};
        r.passes.push_back(p);
    }
    return r;
}

// The run is taken by value, so the caller's label is left alone.
std::string result_json_with_raw_label(results::Run run, const std::string& label) {
    const std::string placeholder = "\"label placeholder\"";
    run.label = "label placeholder";
    std::string body = results::run_json(run);
    std::string raw;
    // Only NUL is escaped. Every other byte, including a quote or a backslash, goes into the JSON
    // string unchanged.
    for (const char c : label) raw += c == '\0' ? std::string("\\u0000") : std::string(1, c);
    body.replace(body.find(placeholder), placeholder.size(), "\"" + raw + "\"");
    return body;
}

// Opens a new connection for each call. Failures come back as "error: ..." text, so a test
// comparing values prints them. No rows gives an empty string.
std::string query_value(const std::string& conninfo, const std::string& sql) {
    results_server::Database db;
    std::string error;
    if (!db.connect(conninfo, error)) return "error: " + error;
    const results_server::QueryResult r = db.exec(sql);
    if (!r.ok()) return "error: " + r.error();
    return r.rows() ? r.text(0, 0) : std::string();
}

}  // namespace server_test
