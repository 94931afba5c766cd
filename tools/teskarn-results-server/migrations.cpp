/*
 * Brings the database schema up to a chosen version by applying the numbered scripts from
 * migration_scripts, each in its own transaction and recorded in schema_migrations.
 * latest_schema_version takes the highest script number. schema_version reads the highest recorded
 * one and treats a missing table as version 0. migrate holds a PostgreSQL advisory lock for its
 * whole run, released by a scope guard on every return. It creates the record table if needed,
 * refuses a database newer than its scripts, and appends each version it applies to `applied`.
 */
#include "migrations.h"

namespace results_server {
namespace {

// Held for the whole migration, so two servers starting at once do not both apply a script.
constexpr const char* kMigrationLock = "7310033";

}  // namespace

// Scans every script rather than taking the last one, so the list's order does not matter; with no
// scripts the result is 0.
int latest_schema_version() {
    int latest = 0;
    for (const MigrationScript& m : migration_scripts())
        if (m.version > latest) latest = m.version;
    return latest;
}

bool schema_version(Database& db, int& version, std::string& error) {
    // to_regclass yields null rather than an error for a missing table, so a fresh database reads
    // as version 0 instead of failing.
    const QueryResult table = db.exec("SELECT to_regclass('schema_migrations') IS NOT NULL");
    if (!table.ok()) {
        error = "cannot read the schema's version: " + table.error();
        return false;
    }
    version = 0;
    if (!table.boolean(0, 0)) return true;
    const QueryResult r = db.exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
    if (!r.ok()) {
        error = "cannot read the schema's version: " + r.error();
        return false;
    }
    // coalesce makes an existing but empty table read as 0 too.
    version = static_cast<int>(r.integer(0, 0));
    return true;
}

bool migrate(Database& db, int target, std::vector<int>& applied, std::string& error) {
    const int latest = latest_schema_version();
    // A target of 0 means the newest, so with scripts up to 5 a call with 0 runs to 5; version 0
    // itself can never be asked for.
    if (target == 0) target = latest;
    if (target < 0 || target > latest) {
        error = "there is no schema version " + std::to_string(target) + " (the newest is " +
                std::to_string(latest) + ")";
        return false;
    }
    // pg_advisory_lock blocks until no other session holds the same key, so a second server waits
    // here instead of failing.
    if (!db.exec(std::string("SELECT pg_advisory_lock(") + kMigrationLock + ")").ok()) {
        error = "cannot lock the database for its migration";
        return false;
    }
    // The destructor unlocks on every return path below, the failures included; the unlock's own
    // result is ignored.
    struct Unlock {
        Database& db;
        ~Unlock() { db.exec(std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")"); }
    } unlock{db};
    const QueryResult made = db.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
        "name text NOT NULL, applied_at timestamptz NOT NULL DEFAULT now())");
    if (!made.ok()) {
        error = "cannot keep the schema's version: " + made.error();
        return false;
    }
    int current = 0;
    // Read only after the lock is held, so versions applied by a server that held the lock first
    // are seen here and skipped.
    if (!schema_version(db, current, error)) return false;
    if (current > latest) {
        error = "the database's schema is version " + std::to_string(current) +
                ", newer than this server's " + std::to_string(latest) +
                ": it was used by a newer teskarn-results-server; run that one, or restore a "
                "backup made before it";
        return false;
    }
    // Runs scripts in the order migration_scripts lists them, skipping any at or below current or
    // above target: with current 2 and target 4, only versions 3 and 4 run.
    for (const MigrationScript& m : migration_scripts()) {
        if (m.version <= current || m.version > target) continue;
        // The script and its row in schema_migrations commit together, so a failure leaves neither
        // and the next start retries that version; versions applied earlier in this call stay
        // committed.
        Transaction t(db);
        const QueryResult r = db.exec_script(m.sql);
        if (!t.begun() || !r.ok()) {
            error = std::string("migration ") + m.name + " failed: " + r.error();
            return false;
        }
        const QueryResult noted =
            db.exec("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
                    {std::to_string(m.version), std::string(m.name)});
        std::string why;
        if (!noted.ok() || !t.commit(why)) {
            // The insert's error wins; the commit's reason is shown only when the insert itself
            // succeeded.
            error = std::string("migration ") + m.name +
                    " could not be recorded: " + (noted.ok() ? why : noted.error());
            return false;
        }
        applied.push_back(m.version);
    }
    return true;
}

}  // namespace results_server
