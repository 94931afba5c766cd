// teskarn-score --submit against a real server: the history folder is the outbox, a run is
// marked sent only after the server said it stored it, and whatever fails on the way (the
// database stopped, the server killed, the answer lost after the commit) every run ends on the
// server exactly once after the next submit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/outbox.h"
#include "server_case.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

class SubmitCase : public ServerCase {
  protected:
    void SetUp() override {
        ServerCase::SetUp();
        home = test_support::make_temp_folder("teskarn-submit-home");
        history = home / "history";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // `n` runs of machine A written as the history writes them.
    void write_runs(int n, int first = 0) {
        for (int i = first; i < first + n; ++i) {
            char date[40];
            std::snprintf(date, sizeof date, "2026-11-%02d T%02d:00:00Z", 1 + i / 24, i % 24);
            std::string d = date;
            d.erase(10, 1);
            std::string path, error;
            ASSERT_TRUE(write_result_file(
                history.string(),
                sample_run(kMachineA, d, "run " + std::to_string(i), {1000u + i, 1001u + i}), path,
                error))
                << error;
        }
    }

    test_support::ProgramOutput submit_runs(const std::string& url, const char* seconds = "20") {
        return test_support::run_captured(test_support::built_program("teskarn-score"),
                                          {"--submit", url, "--history-dir", history.string()},
                                          {{"HOME", home.string()},
                                           {"XDG_DATA_HOME", (home / "data").string()},
                                           {"TESKARN_SERVER_TOKEN", token_a},
                                           {"TESKARN_SUBMIT_SECONDS", seconds}});
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

    std::string distinct_runs() {
        return query_value(cluster.conninfo(),
                           "SELECT count(DISTINCT run_key) || '/' || count(*) FROM runs");
    }

    fs::path home, history;
};

TEST_F(SubmitCase, EveryRunIsSentOnceAndTheTokenIsNeverShown) {
    write_runs(3);
    test_support::ProgramOutput out = submit_runs(url());
    EXPECT_EQ(out.status, 0) << out.out << out.err;
    EXPECT_NE(out.out.find("sent 3 of 3 pending runs (0 stored before); 0 pending"),
              std::string::npos)
        << out.out;
    EXPECT_EQ(out.out.find(token_a), std::string::npos);
    EXPECT_EQ(out.err.find(token_a), std::string::npos);
    EXPECT_EQ(distinct_runs(), "3/3");
    // Acknowledged: the next submit has nothing to send.
    out = submit_runs(url());
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("sent 0 of 0 pending runs"), std::string::npos) << out.out;
    // A new run is the only one sent.
    write_runs(1, 3);
    out = submit_runs(url());
    EXPECT_NE(out.out.find("sent 1 of 1 pending runs"), std::string::npos) << out.out;
    EXPECT_EQ(distinct_runs(), "4/4");
}

TEST_F(SubmitCase, ARunRefusedStaysPendingAndTheOthersGo) {
    write_runs(2);
    // A run measured on another machine, in this machine's history.
    std::string path, error;
    ASSERT_TRUE(write_result_file(history.string(),
                                  sample_run(kMachineB, "2026-11-05T00:00:00Z", "stranger", {9}),
                                  path, error));
    const test_support::ProgramOutput out = submit_runs(url());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.out.find("403 this token is machine lab-a's"), std::string::npos) << out.out;
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT count(*) FROM runs"), "2");
}

TEST_F(SubmitCase, TheDatabaseStoppedMidSubmissionLosesNothing) {
    write_runs(4);
    ASSERT_TRUE(cluster.stop_now());
    // The client retries with backoff while the database is away, and is answered once it is
    // back.
    std::thread restart([this] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::string error;
        EXPECT_TRUE(cluster.start(error)) << error;
    });
    const test_support::ProgramOutput out = submit_runs(url(), "60");
    restart.join();
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(distinct_runs(), "4/4");
}

TEST_F(SubmitCase, TheServerKilledMidSubmissionLeavesTheRestPendingForTheNextSubmit) {
    constexpr int kRuns = 40;
    write_runs(kRuns);
    const int port = server.port();
    test_support::ProgramOutput first;
    std::thread sending([&] { first = submit_runs(url(), "2"); });
    // Killed while runs are arriving.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until &&
           std::atoi(query_value(cluster.conninfo(), "SELECT count(*) FROM runs").c_str()) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.kill_now();
    sending.join();
    EXPECT_EQ(first.status, 1) << first.out;
    EXPECT_NE(first.out.find("stay pending for the next submit"), std::string::npos) << first.out;
    start_server({"--port", std::to_string(port)});
    ASSERT_EQ(server.port(), port);
    const test_support::ProgramOutput out = submit_runs(url());
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(distinct_runs(), std::to_string(kRuns) + "/" + std::to_string(kRuns));
    // Nothing half-stored: every run has all its passes.
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT count(*) FROM passes"),
              std::to_string(2 * kRuns));
}

// A relay between the client and the server that passes each request on whole and, for the
// first `drop` of them, closes the client's connection instead of passing the answer back: the
// server has committed, the client never hears of it.
class AnswerDropper {
  public:
    AnswerDropper(int server_port, int drop) : server_port_(server_port), drop_(drop) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t len = sizeof at;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len);
        port_ = ntohs(at.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    ~AnswerDropper() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    int dropped() const { return dropped_; }

  private:
    void serve() {
        while (!stop_) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[65536];
            // Headers, then as many body bytes as they announce.
            for (;;) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
                const std::size_t end = request.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                std::size_t length = 0;
                const std::size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < end)
                    length = std::stoul(request.substr(at + 16));
                if (request.size() >= end + 4 + length) break;
            }
            // Passed on with the connection closed after the answer.
            const std::size_t first_line = request.find("\r\n");
            if (first_line != std::string::npos)
                request.insert(first_line + 2, "Connection: close\r\n");
            const HttpAnswer answer = raw_http(server_port_, request);
            if (dropped_ < drop_) {
                ++dropped_;
            } else {
                const std::string raw = "HTTP/1.1 " + std::to_string(answer.status) +
                                        " X\r\nConnection: close\r\nContent-Length: " +
                                        std::to_string(answer.body.size()) + "\r\n\r\n" +
                                        answer.body;
                send(client, raw.data(), raw.size(), MSG_NOSIGNAL);
            }
            close(client);
        }
    }
    int server_port_, drop_;
    int fd_ = -1, port_ = 0;
    std::atomic<int> dropped_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SubmitCase, AnAnswerLostAfterTheCommitIsNotASecondRun) {
    write_runs(3);
    AnswerDropper relay(server.port(), 2);
    const test_support::ProgramOutput out =
        submit_runs("http://127.0.0.1:" + std::to_string(relay.port()));
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(relay.dropped(), 2);
    // The first run was stored when its answer was lost, and said so when sent again.
    EXPECT_NE(out.out.find("(1 stored before)"), std::string::npos) << out.out;
    EXPECT_EQ(distinct_runs(), "3/3");
}

TEST(SubmitRetry, DelaysDoubleUpToALimitWithJitter) {
    EXPECT_DOUBLE_EQ(retry_delay_seconds(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(retry_delay_seconds(1, 0), 1);
    EXPECT_DOUBLE_EQ(retry_delay_seconds(3, 0), 4);
    EXPECT_DOUBLE_EQ(retry_delay_seconds(30, 0), 8);
    EXPECT_DOUBLE_EQ(retry_delay_seconds(1, 1), 1.5);
}

}  // namespace
}  // namespace server_test
