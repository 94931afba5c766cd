// Runs sent to the server: stored once whatever happens to the answer, by their own machine only,
// and shown on every page as they were sent.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace server_test
