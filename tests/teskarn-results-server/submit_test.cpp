// Runs sent to the server: stored once whatever happens to the answer, by their own machine only,
// and shown on every page as they were sent.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <thread>
#include <vector>

#include "database.h"
#include "run_store.h"
#include "server_case.h"

namespace server_test {
namespace {

constexpr const char* kDate = "2026-12-01T10:00:00+01:00";

TEST_F(ServerCase, ARunIsStoredOnceAndEveryPageShowsIt) {
    const results::Run run = sample_run(kMachineA, kDate, "first <b>run</b>", {1000, 1010, 990}, 1);
    const std::string body = result_json(run);
    HttpAnswer a = submit("20261201T090000-a1b2c3d4-0000000000000001", body, token_a);
    EXPECT_EQ(a.status, 201) << a.body;
    // The same run again, as after a lost answer: stored before, not twice.
    a = submit("20261201T090000-a1b2c3d4-0000000000000001", body, token_a);
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(count("runs"), "1");
    EXPECT_EQ(count("passes"), "4");
    EXPECT_EQ(count("checks"), "3");
    // The three facts sent, and the four machine facts the run does not record, as unknown.
    EXPECT_EQ(count("run_descriptions"), "7");
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT median_valid FROM runs"), "1000");

    const HttpAnswer machines = http(server.port(), "GET", "/");
    EXPECT_EQ(machines.status, 200);
    EXPECT_NE(machines.body.find(">lab-a</a>"), std::string::npos) << machines.body;
    EXPECT_NE(machines.body.find("Test CPU 3000"), std::string::npos);
    const HttpAnswer machine = http(server.port(), "GET", "/machines/lab-a");
    EXPECT_NE(machine.body.find("first &lt;b&gt;run&lt;/b&gt;"), std::string::npos) << machine.body;
    EXPECT_EQ(machine.body.find("<b>run"), std::string::npos);
    const HttpAnswer page =
        http(server.port(), "GET", "/runs/20261201T090000-a1b2c3d4-0000000000000001");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("first &lt;b&gt;run&lt;/b&gt;"), std::string::npos);
    const HttpAnswer api =
        http(server.port(), "GET", "/api/runs/20261201T090000-a1b2c3d4-0000000000000001");
    EXPECT_NE(api.body.find("\"frames\":1010"), std::string::npos) << api.body;
    EXPECT_NE(api.body.find("\"valid\":false"), std::string::npos);
    // Both shares in percent, as the run's file has them.
    EXPECT_NE(api.body.find("\"others_share\":50.0,\"display_server_share\":12.5"),
              std::string::npos)
        << api.body;
    EXPECT_EQ(http(server.port(), "GET", "/runs/nothing-here").status, 404);

    // A pass never checked (the title scene's) is stored and shown so, not as valid or invalid.
    results::Run title = sample_run(kMachineA, kDate, "title", {700});
    title.passes[0].valid = title.passes[0].busy = results::Checked::not_checked;
    const std::string title_key = "20261201T090000-a1b2c3d4-0000000000000002";
    ASSERT_EQ(submit(title_key, result_json(title), token_a).status, 201);
    const HttpAnswer title_api = http(server.port(), "GET", "/api/runs/" + title_key);
    EXPECT_NE(title_api.body.find("\"valid\":null,\"busy\":null"), std::string::npos)
        << title_api.body;
}

TEST_F(ServerCase, AStoredRunIsNeverChangedNorTakenByAnotherMachine) {
    const std::string key = "20261201T090000-a1b2c3d4-0000000000000002";
    ASSERT_EQ(submit(key, result_json(sample_run(kMachineA, kDate, "kept", {1000, 1001})), token_a)
                  .status,
              201);
    // The same id with other contents, from the same machine: refused, the first kept.
    HttpAnswer a =
        submit(key, result_json(sample_run(kMachineA, kDate, "changed", {5, 5})), token_a);
    EXPECT_EQ(a.status, 409) << a.body;
    // Machine B's token sending under that id, measured on B.
    a = submit(key, result_json(sample_run(kMachineB, kDate, "mine", {7, 7})), token_b);
    EXPECT_EQ(a.status, 409) << a.body;
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT string_agg(label, ',') FROM runs"), "kept");
}

TEST_F(ServerCase, AHiddenRunIsShownAsHiddenAndKept) {
    const std::string key = "20261201T090000-a1b2c3d4-0000000000000003";
    ASSERT_EQ(
        submit(key, result_json(sample_run(kMachineA, kDate, "odd one", {10, 11})), token_a).status,
        201);
    const test_support::ProgramOutput hide =
        server_command(cluster.conninfo(), {"hide", key, "--why", "a <i>broken</i> driver"});
    EXPECT_EQ(hide.status, 0) << hide.err;
    EXPECT_NE(server_command(cluster.conninfo(), {"hide", key}).status, 0);
    EXPECT_NE(server_command(cluster.conninfo(), {"hide", "no-such-run", "--why", "x"}).status, 0);
    const HttpAnswer page = http(server.port(), "GET", "/runs/" + key);
    EXPECT_NE(page.body.find("Hidden by an administrator: a &lt;i&gt;broken&lt;/i&gt; driver"),
              std::string::npos)
        << page.body;
    EXPECT_EQ(count("runs"), "1");
    // Not counted in the machine's ranking.
    EXPECT_EQ(http(server.port(), "GET", "/api/machines").body, "{\"machines\":[]}\n");
}

TEST_F(ServerCase, TokensAreKeptOnlyAsHashesAndRevokedOnes_AreRefused) {
    EXPECT_EQ(token_a.size(), 64u);
    EXPECT_NE(token_a, token_b);
    EXPECT_EQ(query_value(cluster.conninfo(),
                          "SELECT count(*) FROM tokens WHERE hash = '" + token_a + "'"),
              "0");
    const test_support::ProgramOutput revoke =
        server_command(cluster.conninfo(), {"token", "revoke", "lab-a"});
    EXPECT_EQ(revoke.status, 0) << revoke.err;
    const HttpAnswer a = submit("20261201T090000-a1b2c3d4-0000000000000004",
                                result_json(sample_run(kMachineA, kDate, "late", {10})), token_a);
    EXPECT_EQ(a.status, 401);
    EXPECT_NE(a.body.find("revoked"), std::string::npos) << a.body;
}

// The ranking as it was computed from every visible run on each request: what the machines'
// summaries must always equal.
constexpr const char* kRankingFromRuns =
    "SELECT m.name, m.lab, '', s.runs, s.median, l.processor, l.system, s.pass_ms FROM machines m "
    "JOIN LATERAL (SELECT pass_ms, count(*) AS runs, percentile_cont(0.5) WITHIN GROUP (ORDER BY "
    "median_valid) AS median FROM runs WHERE machine_id = m.id AND hidden_at IS NULL "
    "GROUP BY pass_ms) s ON true "
    "LEFT JOIN LATERAL (SELECT processor, system FROM runs WHERE machine_id = m.id AND hidden_at "
    "IS NULL AND pass_ms = s.pass_ms ORDER BY machine_time DESC LIMIT 1) l ON true "
    "WHERE s.runs > 0 ORDER BY s.pass_ms DESC, s.median DESC NULLS LAST, m.name";

std::string ranking_text(const results_server::QueryResult& r) {
    std::string out = r.ok() ? "" : r.error();
    for (int i = 0; i < r.rows(); ++i)
        out += r.text(i, 7) + " ms: " + r.text(i, 0) + " " + r.text(i, 3) + " runs, median " +
               r.text(i, 4) + ", " + r.text(i, 5) + "\n";
    return out;
}

// A count of frames in 6000 ms is not ranked against counts in 200 ms: each pass length is
// ranked on its own, and one machine measured with both has a place in each.
TEST_F(ServerCase, MachinesAreRankedAmongRunsOfTheSamePassLength) {
    struct Sent {
        const char* machine;
        const std::string* token;
        std::uint32_t pass_ms, count;
    };
    const Sent sent[] = {
        {kMachineA, &token_a, 6000, 15473},
        {kMachineA, &token_a, 200, 249},
        {kMachineB, &token_b, 200, 486},
    };
    int n = 0;
    for (const Sent& s : sent) {
        results::Run r = sample_run(s.machine, kDate, "", {s.count});
        r.pass_ms = s.pass_ms;
        ASSERT_EQ(submit("20261201T090000-a1b2c3d4-00000000000003" + std::to_string(10 + n++),
                         result_json(r), *s.token)
                      .status,
                  201);
    }
    const HttpAnswer api = http(server.port(), "GET", "/api/machines");
    const char* ranked[] = {"{\"pass_ms\":6000,\"rank\":1,\"name\":\"lab-a\"",
                            "{\"pass_ms\":200,\"rank\":1,\"name\":\"lab-b\"",
                            "{\"pass_ms\":200,\"rank\":2,\"name\":\"lab-a\""};
    std::size_t at = 0;
    for (const char* row : ranked) {
        at = api.body.find(row, at);
        ASSERT_NE(at, std::string::npos) << row << " in order in " << api.body;
    }
    const HttpAnswer page = http(server.port(), "GET", "/");
    const std::size_t long_passes = page.body.find("<h2>Passes of 6000 ms</h2>");
    const std::size_t short_passes = page.body.find("<h2>Passes of 200 ms</h2>");
    ASSERT_NE(long_passes, std::string::npos) << page.body;
    ASSERT_NE(short_passes, std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<td>15473.0</td>", long_passes), std::string::npos) << page.body;
    EXPECT_LT(page.body.find("<td>15473.0</td>", long_passes), short_passes) << page.body;
    // A check-in's date is never broken across lines.
    EXPECT_NE(page.body.find("<td class=\"date\">20"), std::string::npos) << page.body;
}

// A machine's run is judged against the runs before it of its own pass length only: a short
// pass's small count is no drop after long ones, and long passes after it are judged among
// themselves.
TEST_F(ServerCase, ADropIsFlaggedAgainstTheRunsBeforeOfTheSamePassLength) {
    struct Sent {
        std::uint32_t pass_ms;
        std::vector<std::uint32_t> counts;
        bool drop;
    };
    const Sent sent[] = {
        {6000, {1000, 1010, 990}, false}, {6000, {1005, 995, 1000}, false},
        {6000, {800, 810, 790}, true},    {200, {30, 31, 29}, false},
        {6000, {990, 1000, 1010}, false},
    };
    for (std::size_t n = 0; n < std::size(sent); ++n) {
        const std::string date = "2026-12-0" + std::to_string(n + 1) + "T10:00:00Z";
        results::Run r = sample_run(kMachineA, date, "run " + std::to_string(n), sent[n].counts);
        r.pass_ms = sent[n].pass_ms;
        ASSERT_EQ(submit("20261201T090000-a1b2c3d4-00000000000004" + std::to_string(10 + n),
                         result_json(r), token_a)
                      .status,
                  201);
    }
    const std::string api = http(server.port(), "GET", "/api/machines/lab-a").body;
    // Newest first.
    for (std::size_t n = 0; n < std::size(sent); ++n) {
        const std::size_t at = api.find("\"label\":\"run " + std::to_string(n) + "\"");
        ASSERT_NE(at, std::string::npos) << api;
        const std::size_t drop = api.find("\"drop\":", at);
        ASSERT_NE(drop, std::string::npos) << api;
        EXPECT_EQ(api.compare(drop + 7, 4, "true") == 0, sent[n].drop)
            << "run " << n << ": " << api;
        EXPECT_NE(api.find("\"pass_ms\":" + std::to_string(sent[n].pass_ms), at),
                  std::string::npos);
    }
    const std::string page = http(server.port(), "GET", "/machines/lab-a").body;
    EXPECT_NE(page.find("<td>200 ms</td>"), std::string::npos) << page;
}

TEST_F(ServerCase, TheRankingIsTheMachinesSummariesKeptWithTheirRuns) {
    constexpr int kClients = 6, kEach = 4;
    auto key = [](int n) {
        return "20261101T000000-a1b2c3d4-00000000000002" + std::to_string(10 + n);
    };
    auto run = [](const char* machine, int n) {
        char date[32];
        std::snprintf(date, sizeof date, "2026-11-01T%02d:%02d:00Z", n / 60, n % 60);
        results::Run r = sample_run(machine, date, "r", {900u + (37u * n) % 100, 950});
        r.description[1] = {"cpu", {"CPU " + std::to_string(n)}};
        return result_json(r);
    };
    // Machine A's runs from several clients at once: its submissions take turns on its summary.
    std::atomic<int> stored{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                const int n = c * kEach + i;
                stored += submit(key(n), run(kMachineA, n), token_a).status == 201;
            }
        });
    for (std::thread& t : clients) t.join();
    ASSERT_EQ(stored, kClients * kEach);
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(submit(key(100 + n), run(kMachineB, 100 + n), token_b).status, 201);
    results_server::Database db;
    std::string error;
    ASSERT_TRUE(db.connect(cluster.conninfo(), error)) << error;
    EXPECT_EQ(ranking_text(results_server::ranked_machines(db, "")),
              ranking_text(db.exec(kRankingFromRuns)));
    // A's newest run hidden: left out of its count, median and processor.
    ASSERT_EQ(server_command(cluster.conninfo(),
                             {"hide", key(kClients * kEach - 1), "--why", "a bad driver"})
                  .status,
              0);
    const std::string summaries = ranking_text(results_server::ranked_machines(db, ""));
    EXPECT_EQ(summaries, ranking_text(db.exec(kRankingFromRuns)));
    EXPECT_NE(summaries.find("lab-a 23 runs, median "), std::string::npos) << summaries;
    EXPECT_NE(summaries.find(", CPU 22\n"), std::string::npos) << summaries;
    EXPECT_NE(summaries.find("lab-b 3 runs, median "), std::string::npos) << summaries;
    EXPECT_EQ(ranking_text(results_server::ranked_machines(db, "north")).find("lab-b"),
              std::string::npos);
}

TEST_F(ServerCase, AnAdministratorSeesAndResetsWhatEachTokenIsBoundTo) {
    auto listing = [this] {
        const test_support::ProgramOutput out =
            server_command(cluster.conninfo(), {"token", "list"});
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out.find(token_a), std::string::npos);
        // lab-a's line, from its kind on.
        const std::size_t at = out.out.find("\tsubmit\tlab-a\t");
        return at == std::string::npos ? out.out
                                       : out.out.substr(at + 1, out.out.find('\n', at) - at - 1);
    };
    EXPECT_EQ(listing().rfind("submit\tlab-a\tnorth\t(unbound: its next run binds it)\t", 0), 0u)
        << listing();
    auto send = [this](int n, const char* machine) {
        return submit("20261201T090000-a1b2c3d4-00000000000001" + std::to_string(10 + n),
                      result_json(sample_run(machine, kDate, "bound", {900})), token_a)
            .status;
    };
    ASSERT_EQ(send(0, kMachineA), 201);
    EXPECT_EQ(listing().rfind("submit\tlab-a\tnorth\t" + std::string(kMachineA) + "\t", 0), 0u)
        << listing();
    EXPECT_EQ(send(1, kMachineC), 403);
    // The machine reinstalled has a new identity: unbound, its next run binds the new one, and
    // the old one is refused from then on.
    const test_support::ProgramOutput unbind =
        server_command(cluster.conninfo(), {"token", "unbind", "lab-a"});
    EXPECT_EQ(unbind.status, 0) << unbind.err;
    EXPECT_EQ(listing().rfind("submit\tlab-a\tnorth\t(unbound", 0), 0u) << listing();
    EXPECT_EQ(send(2, kMachineC), 201);
    EXPECT_EQ(listing().rfind("submit\tlab-a\tnorth\t" + std::string(kMachineC) + "\t", 0), 0u)
        << listing();
    EXPECT_EQ(send(3, kMachineA), 403);
    EXPECT_EQ(query_value(cluster.conninfo(),
                          "SELECT string_agg(run_key, ',' ORDER BY run_key) FROM runs"),
              "20261201T090000-a1b2c3d4-0000000000000110,"
              "20261201T090000-a1b2c3d4-0000000000000112");
    EXPECT_EQ(server_command(cluster.conninfo(), {"token", "unbind", "no-such-machine"}).status, 1);
}

}  // namespace
}  // namespace server_test
