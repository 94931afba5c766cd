// The schema's migrations: applied once each, a database of a newer schema refused in words, and
// a database of the first schema brought to the last with every run kept.
#include <gtest/gtest.h>

#include "migrations.h"
#include "server_fixture.h"

namespace server_test {
namespace {

// Only a cluster, with no migrations and no server, so each test chooses which migrations run.
class SchemaCase : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(cluster.create(error)) << error;
    }
    PrivateCluster cluster;
};

TEST_F(SchemaCase, MigrationsApplyOnceEachInOrder) {
    const test_support::ProgramOutput first = server_command(cluster.conninfo(), {"migrate"});
    EXPECT_EQ(first.status, 0) << first.err;
    // A fresh cluster needs both migrations, and each is reported on its own line.
    EXPECT_NE(first.out.find("applied schema migration 0001"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("applied schema migration 0002"), std::string::npos);
    // A second migrate has nothing to do, so it succeeds and prints nothing.
    const test_support::ProgramOutput again = server_command(cluster.conninfo(), {"migrate"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT max(version) FROM schema_migrations"),
              std::to_string(results_server::latest_schema_version()));
}

TEST_F(SchemaCase, ADatabaseOfANewerSchemaIsRefusedInWords) {
    // Migrating first creates schema_migrations, so the later version can be inserted.
    ASSERT_EQ(server_command(cluster.conninfo(), {"migrate"}).status, 0);
    // A row one past the latest version stands for a database written by a later server. RETURNING
    // makes query_value give back the version, which confirms the insert.
    const std::string newer = std::to_string(results_server::latest_schema_version() + 1);
    ASSERT_EQ(
        query_value(cluster.conninfo(), "INSERT INTO schema_migrations (version, name) VALUES (" +
                                            newer + ", 'later') RETURNING version"),
        newer);
    // Both migrate and serve must exit with status 1. serve is given a free port and plain HTTP,
    // so only the schema can stop it.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"migrate"},
          std::vector<std::string>{"serve", "--plain-http", "--port", "0"}}) {
        const test_support::ProgramOutput out = server_command(cluster.conninfo(), command);
        EXPECT_EQ(out.status, 1) << command[0];
        EXPECT_NE(out.err.find("schema is version " + newer + ", newer than this server's"),
                  std::string::npos)
            << out.err;
    }
}

TEST_F(SchemaCase, TheFirstSchemaMigratedToTheLastKeepsEveryRun) {
    // --to 1 stops after the first migration, leaving the first schema's tables.
    ASSERT_EQ(server_command(cluster.conninfo(), {"migrate", "--to", "1"}).status, 0);
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT max(version) FROM schema_migrations"), "1");
    // Runs as the first schema keeps them.
    ASSERT_EQ(query_value(cluster.conninfo(),
                          "WITH m AS (INSERT INTO machines (name) VALUES ('old') RETURNING id), "
                          "r AS (INSERT INTO runs (run_key, machine_id, body_sha256, "
                          "format_version, program, label, machine_date, machine_time, pass_ms, "
                          "passes, valid_passes, busy_passes) SELECT 'k' || g, m.id, 'x', 1, "
                          "'teskarn-score', 'old run ' || g, '2026-01-01T00:00:00Z', now(), 6000, "
                          "1, 1, 0 FROM m, generate_series(1, 50) g RETURNING id) "
                          "INSERT INTO passes (run_id, number, frames, valid, busy) SELECT id, 1, "
                          "900, true, false FROM r RETURNING 'ok'"),
              "ok");
    // The CTE made one machine, 'old', and 50 runs, k1 to k50, each with one valid pass of 900
    // frames. Migrating must keep 50 runs and 50 × 900 = 45000 frames.
    const test_support::ProgramOutput out = server_command(cluster.conninfo(), {"migrate"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT count(*) FROM runs"), "50");
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT sum(frames) FROM passes"), "45000");
    // The machines' summaries are made from the runs already there.
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT runs FROM machine_summaries"), "50");
    EXPECT_EQ(query_value(cluster.conninfo(), "SELECT max(version) FROM schema_migrations"),
              std::to_string(results_server::latest_schema_version()));
}

}  // namespace
}  // namespace server_test
