// Requests no honest client sends: each is refused with its status and one reason, and nothing
// of it is stored; texts that are only unusual are stored as sent and shown as text.
#include <gtest/gtest.h>

#include "database.h"
#include "server_case.h"
#include "support/page_check.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

// The date shared by every run in these tests. Submissions differ only in key, machine and label.
constexpr const char* kDate = "2026-12-02T08:00:00Z";

// Two valid passes of 500 and 510 frames, so each stored run adds two rows to passes.
std::string run_body(const std::string& machine, const std::string& label = "plain") {
    return result_json(sample_run(machine, kDate, label, {500, 510}));
}

// key(0) ends in 0000000000000010 and key(2) in 0000000000000012. Since 10 + n is added, the
// suffix keeps two digits for n up to 89.
std::string key(int n) {
    return "20261202T080000-a1b2c3d4-00000000000000" + std::to_string(10 + n);
}

// A run of `passes` plain passes (no histograms or checks), as text.
std::string many_passes(std::size_t passes) {
    // With no valid counts, sample_run adds no passes. The edges are then cleared as well, and
    // `passes` default passes of 700 frames take the place of its passes.
    results::Run r = sample_run(kMachineA, kDate, "long", {});
    r.histogram_edges_us.clear();
    r.passes.assign(passes, results::Pass{});
    for (results::Pass& p : r.passes) p.frames = 700;
    return result_json(r);
}

TEST_F(ServerCase, HostileRequestsAreRefusedWithTheirReasonAndNothingIsStored) {
    // Machine A's identity is bound by its first run; B's by its own.
    ASSERT_EQ(submit(key(0), run_body(kMachineA), token_a).status, 201);
    ASSERT_EQ(submit(key(1), run_body(kMachineB), token_b).status, 201);
    // lab-c's token is revoked at once and lab-d's is only ever sent with A's run. Neither binds
    // an identity, which the count of bound machines at the end relies on.
    const std::string read_token = make_token({"token", "add", "--read"});
    const std::string revoked = make_token({"token", "add", "--machine", "lab-c"});
    ASSERT_EQ(server_command(cluster.conninfo(), {"token", "revoke", revoked}).status, 0);
    const std::string unbound = make_token({"token", "add", "--machine", "lab-d"});

    std::string newer = run_body(kMachineA);
    // The searched text is 18 characters, so a version of the same length replaces it in place. If
    // the writer printed the field differently, find would give npos and replace would throw
    // std::out_of_range.
    newer.replace(newer.find("\"format_version\":2"), 18, "\"format_version\":7");
    const std::string whole = run_body(kMachineA);
    const std::string non_utf8 =
        result_json_with_raw_label(sample_run(kMachineA, kDate, "", {500, 510}), "caf\xE9 \xFF");

    struct Case {
        const char* what;
        std::string raw;  // the whole request
        int status;
        const char* reason;
    };
    // Builds the request by hand so the Authorization header can be left out entirely and the id
    // placed in the target as given. Content-Length matches the body passed in, even a cut one.
    auto post = [&](const std::string& id, const std::string& body, const std::string& token) {
        return "POST /api/runs?id=" + id + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
               (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // Every case uses key(2). That only works because none of them may be stored.
    const std::vector<Case> cases = {
        {"no token", post(key(2), whole, ""), 401, "no token"},
        {"an unknown token", post(key(2), whole, std::string(64, 'a')), 401, "not known"},
        {"a revoked token", post(key(2), whole, revoked), 401, "revoked"},
        {"a read token", post(key(2), whole, read_token), 403, "cannot submit"},
        {"another machine's token", post(key(2), whole, token_b), 403, "another machine"},
        // Bound to A by its first run: a second machine holding it is refused.
        {"a token used by a second machine", post(key(2), run_body(kMachineC), token_a), 403,
         "bound to the machine a1b2c3d4e5f60718, and the run was measured on another machine"},
        {"a new token sent by a machine bound to another", post(key(2), whole, unbound), 403,
         "has a token of its own"},
        {"a run of a newer format", post(key(2), newer, token_a), 422, "newer than"},
        {"a cut body", post(key(2), whole.substr(0, whole.size() / 2), token_a), 400, "not JSON"},
        {"non-UTF-8 bytes", post(key(2), non_utf8, token_a), 400, "not UTF-8"},
        {"10,000 passes", post(key(2), many_passes(10000), token_a), 422, "10000 passes"},
        {"a run id that is a path", post("..%2F..%2Fetc", whole, token_a), 400, "run id"},
        {"no run id", post("", whole, token_a), 400, "run id"},
        // Refused on its length alone: the body is never sent, and the answer does not wait for it.
        {"a body over the cap",
         "POST /api/runs?id=" + key(2) + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
             token_a + "\r\nContent-Length: 2000000\r\n\r\n",
         413, "larger than"},
        {"a chunked body over the cap",
         "POST /api/runs?id=" + key(2) +
             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
             "Authorization: Bearer " +
             token_a + "\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [] {
                 // Twenty chunks of 0x10000 bytes, 1,310,720 bytes in all, with no Content-Length,
                 // so the size is known only by reading the chunks.
                 std::string chunks;
                 for (int i = 0; i < 20; ++i)
                     chunks += "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
                 return chunks + "0\r\n\r\n";
             }(),
         413, "larger than"},
        {"a method that changes runs",
         "DELETE /api/runs?id=" + key(0) +
             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
             "Authorization: Bearer " +
             token_a + "\r\n\r\n",
         405, "only GET"},
    };
    // Each case gets its own connection. The reason only has to appear somewhere in the body.
    for (const Case& c : cases) {
        const HttpAnswer a = raw_http(server.port(), c.raw);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_NE(a.body.find(c.reason), std::string::npos) << c.what << ": " << a.body;
        // One reason, on one line.
        EXPECT_EQ(a.body.find('\n'), a.body.size() - 1) << c.what;
    }
    // Only the two setup runs remain, with two passes each: 2 runs and 4 passes. Of the four
    // machines with tokens, only A and B have bound an identity.
    EXPECT_EQ(count("runs"), "2");
    EXPECT_EQ(count("passes"), "4");
    EXPECT_EQ(
        query_value(cluster.conninfo(), "SELECT count(*) FROM machines WHERE identity IS NOT NULL"),
        "2");
}

TEST_F(ServerCase, ABodyCutByAClientThatWentAwayStoresNothing) {
    const std::string body = run_body(kMachineA);
    // The head promises the whole body, but the last 10 bytes are never sent.
    const std::string head = "POST /api/runs?id=" + key(3) +
                             " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token_a +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    send_and_vanish(server.port(), head + body.substr(0, body.size() - 10));
    // The server's next answer comes after it has seen the first connection go.
    EXPECT_EQ(http(server.port(), "GET", "/health").status, 200);
    // No run was submitted earlier in this test, so any row here would come from the cut request.
    // The later 201 for key(3) shows the id was left free.
    EXPECT_EQ(count("runs"), "0");
    // The server goes on answering.
    EXPECT_EQ(submit(key(3), body, token_a).status, 201);
}

TEST_F(ServerCase, TextsThatLookLikeCodeAreStoredAsSentAndShownAsText) {
    // The label mixes markup, both quote kinds and SQL text.
    const std::string label =
        "<script>document.body.setAttribute('data-hit','1')</script>"
        "\"quoted\" 'single' '); DROP TABLE runs; --";
    const HttpAnswer a = submit(key(4), run_body(kMachineA, label), token_a);
    ASSERT_EQ(a.status, 201) << a.body;
    results_server::Database db;
    std::string error;
    ASSERT_TRUE(db.connect(cluster.conninfo(), error)) << error;
    const results_server::QueryResult stored = db.exec("SELECT label FROM runs");
    ASSERT_EQ(stored.rows(), 1);
    EXPECT_EQ(stored.text(0, 0), label);
    // No page may contain "<script" at all, so even the server's own markup carries none.
    for (const std::string& path :
         {std::string("/"), std::string("/machines/lab-a"), "/runs/" + key(4),
          "/search?label=" + std::string("x"), "/compare?run=" + key(4)}) {
        const HttpAnswer page = http(server.port(), "GET", path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_EQ(page.body.find("<script"), std::string::npos) << path;
        // Each page a whole document, whatever the label holds.
        EXPECT_EQ(page_check::well_formed(page.body), "") << path;
        // Each page's policy header must forbid every source by default.
        EXPECT_NE(page.headers.find("Content-Security-Policy: default-src 'none'"),
                  std::string::npos);
    }
    EXPECT_NE(http(server.port(), "GET", "/runs/" + key(4)).body.find("&lt;script&gt;"),
              std::string::npos);
    const HttpAnswer api = http(server.port(), "GET", "/api/runs/" + key(4));
    // The API returns the label as a JSON string, with its double quotes escaped by backslashes.
    EXPECT_NE(api.body.find("\\\"quoted\\\""), std::string::npos) << api.body;

    // In a real browser the pages that show the label run none of it.
    const fs::path profile = test_support::make_temp_folder("teskarn-chromium");
    for (const std::string& path : {std::string("/machines/lab-a"), "/runs/" + key(4)}) {
        // --dump-dom prints the document after scripts get their chance. If the label's script
        // ran, the body would show data-hit="1".
        const test_support::ProgramOutput dom = test_support::run_captured(
            "/usr/bin/chromium",
            {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.string(),
             "--dump-dom", "http://127.0.0.1:" + std::to_string(server.port()) + path},
            {{"HOME", profile.string()}});
        ASSERT_EQ(dom.status, 0) << dom.err;
        EXPECT_NE(dom.out.find("&lt;script&gt;"), std::string::npos) << path << dom.out;
        EXPECT_EQ(dom.out.find("data-hit=\"1\""), std::string::npos) << path;
    }
    // Errors removing the profile are ignored.
    std::error_code ec;
    fs::remove_all(profile, ec);
}

}  // namespace
}  // namespace server_test
