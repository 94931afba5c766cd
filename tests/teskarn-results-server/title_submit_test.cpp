// The program's own title-scene scores sent to the results server configured beside the results
// folder: in the background, each run stored once, a run the server did not take left pending
// for the next send, and nothing sent where no server is configured.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "app/background_submit.h"
#include "app/outbox.h"
#include "app/result_record.h"
#include "host/backend.h"
#include "host/headless/headless_backend.h"
#include "server_case.h"
#include "support/scoped_env.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

constexpr auto kWholeSend = std::chrono::seconds(60);

// A desktop keeps its scores; the scripted backend of the tests does not.
class KeepingBackend : public host::HeadlessBackend {
  public:
    bool keeps_results() override { return true; }
};

// A port that takes connections and never answers them.
class Silent {
  public:
    Silent() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t len = sizeof at;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len);
        port_ = ntohs(at.sin_port);
        listen(fd_, 16);
    }
    ~Silent() {
        if (taken_ >= 0) close(taken_);
        close(fd_);
    }
    // Waits for the client to connect, and keeps the connection without a word.
    bool take() {
        taken_ = accept(fd_, nullptr, nullptr);
        return taken_ >= 0;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int taken_ = -1;
    int port_ = 0;
};

class TitleSubmitCase : public ServerCase {
  protected:
    void SetUp() override {
        ServerCase::SetUp();
        home = test_support::make_temp_folder("teskarn-title-submit");
        env.set("HOME", home.string());
        env.set("XDG_DATA_HOME", (home / "data").string());
        for (const char* name : {kHistoryVariable, kServerVariable, kServerTokenVariable})
            env.set(name, std::nullopt);
        host::set_backend(&desktop);
    }
    void TearDown() override {
        finish_background_submit(std::chrono::milliseconds(0));
        host::set_backend(nullptr);
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    void configure(const std::string& url, const std::string& token) {
        fs::create_directories(home / "data" / "teskarn-bench");
        std::ofstream(home / "data" / "teskarn-bench" / kServerSettingsFile)
            << "# the lab's server\nserver = " << url << "\ntoken = " << token << "\n";
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
    fs::path history() const { return home / "data" / "teskarn-bench" / "results"; }
    std::string stored() {
        return query_value(cluster.conninfo(),
                           "SELECT count(DISTINCT run_key) || '/' || count(*) || ' ' || "
                           "coalesce(string_agg(p.frames::text, ',' ORDER BY p.frames), '') "
                           "FROM runs r LEFT JOIN passes p ON p.run_id = r.id");
    }
    std::size_t acknowledged(const std::string& server_url) {
        std::ifstream in(acknowledged_file(history().string(), server_url));
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }

    fs::path home;
    test_support::ScopedEnv env;
    KeepingBackend desktop;
};

TEST_F(TitleSubmitCase, EachScoreReachesTheConfiguredServerOnce) {
    configure(url(), token_a);
    keep_title_score(131, 6000, 0.1);
    finish_background_submit(kWholeSend);
    EXPECT_EQ(stored(), "1/1 131");
    EXPECT_EQ(acknowledged(url()), 1u);
    // The next score sends itself alone: the first is acknowledged.
    keep_title_score(129, 6000, 0.2);
    finish_background_submit(kWholeSend);
    EXPECT_EQ(stored(), "2/2 129,131");
    EXPECT_EQ(acknowledged(url()), 2u);
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT identity FROM machines WHERE name = 'lab-a'"),
              machine_identity());
}

TEST_F(TitleSubmitCase, AScoreTheServerDidNotTakeGoesWithTheNext) {
    Silent silent;
    configure(silent.url(), token_a);
    keep_title_score(131, 6000, 0.1);
    ASSERT_TRUE(silent.take());
    // The program ends while its request waits for an answer: it waits no longer than the
    // request's own limit, and the run stays pending.
    finish_background_submit(std::chrono::milliseconds(0));
    EXPECT_EQ(acknowledged(silent.url()), 0u);
    configure(url(), token_a);
    keep_title_score(127, 6000, 0.1);
    finish_background_submit(kWholeSend);
    EXPECT_EQ(stored(), "2/2 127,131");
}

TEST_F(TitleSubmitCase, NothingIsSentWhereNoServerIsConfigured) {
    keep_title_score(131, 6000, 0.1);
    finish_background_submit(kWholeSend);
    // An address without a token is no configuration either.
    env.set(kServerVariable, url());
    keep_title_score(130, 6000, 0.1);
    EXPECT_FALSE(submit_in_background(history().string()));
    finish_background_submit(kWholeSend);
    EXPECT_EQ(std::distance(fs::directory_iterator(history()), fs::directory_iterator()), 2);
    EXPECT_EQ(stored(), "0/0 ");
}

}  // namespace
}  // namespace server_test
