/*
 * Stores submitted runs and ranks machines in PostgreSQL. store_run works inside one transaction:
 * it binds or checks the token's machine identity, inserts the run row, then calls store_rows for
 * the description, pass and check rows, stamps last_seen, and recomputes the machine's summary
 * with refresh_summary before committing. hide_run marks a run hidden and also calls
 * refresh_summary, so the summaries that ranked_machines reads leave hidden runs out. Row values
 * are sent as PostgreSQL array literals that unnest() spreads into one row per element, so each
 * table is filled by a single statement.
 */
#include "run_store.h"

#include <cstdio>

namespace results_server {
namespace {

// Compared against the state of a failed binding UPDATE, to tell a duplicate identity apart from
// any other failure.
constexpr const char* kUniqueViolation = "23505";
// Digits of a bound identity a refusal names: enough to tell which machine it is.
constexpr std::size_t kShownIdentity = 16;
// The database keeps shares as fractions of 1, as the first runs stored had them.
constexpr double kPercent = 100;

// "%.17g" gives enough digits for a double to read back unchanged, and 40 bytes holds its longest
// form.
std::string number_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Builds a PostgreSQL array literal with no quoting, e.g. {1,2,3}. That only suits numbers, the t
// and f flags and NULL; text goes through text_array instead.
template <class T, class F>
std::string plain_array(const std::vector<T>& items, F element) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += element(items[i]);
    }
    return out + '}';
}

std::string counts_array(const std::vector<std::uint32_t>& counts) {
    return plain_array(counts, [](std::uint32_t v) { return std::to_string(v); });
}

// 503 tells the sender the failure was the database's and not the run's, so the same run may be
// sent again.
StoreOutcome failed(const std::string& what, const QueryResult& r) {
    return {503, "the database could not " + what + ": " + r.error(), 0};
}

// A pass's flag as an element of a bool[]: NULL for a pass never checked (the title scene's).
const char* flag_element(results::Checked c) {
    // "t" and "f" are PostgreSQL's bool literals, and an unquoted NULL in an array literal is a
    // null element.
    return c == results::Checked::not_checked ? "NULL" : c == results::Checked::yes ? "t" : "f";
}

// A negative percent means no share was measured and is stored as NULL. Otherwise it becomes a
// fraction, e.g. 12.5 gives 0.125.
std::string share_element(double percent) {
    return percent < 0 ? "NULL" : number_text(percent / kPercent);
}

// Writes a run's child rows under run_id. On the first failed statement it returns false with that
// result in `bad`, and the later tables are not written.
bool store_rows(Database& db, long long run_id, const results::Run& r, QueryResult& bad) {
    const std::string id = std::to_string(run_id);
    std::vector<std::string> positions, keys, values;
    // Description positions start at 0, so the facts read back in the order the run gave them.
    for (std::size_t i = 0; i < r.description.size(); ++i) {
        positions.push_back(std::to_string(i));
        keys.push_back(r.description[i].key);
        values.push_back(results::fact_text(r.description[i]));
    }
    bad = db.exec(
        "INSERT INTO run_descriptions (run_id, position, key, value) "
        "SELECT $1, p, k, v FROM unnest($2::int[], $3::text[], $4::text[]) AS t(p, k, v)",
        {id, plain_array(positions, [](const std::string& s) { return s; }), text_array(keys),
         text_array(values)});
    if (!bad.ok()) return false;

    // One array per column, filled in parallel with one element per pass (or per check), because
    // unnest() pairs the arrays by index.
    std::vector<std::string> number, frames, valid, busy, share, display_server, reasons, histogram;
    std::vector<std::string> check_pass, check_position, check_name, check_state, check_detail,
        check_cost;
    for (std::size_t i = 0; i < r.passes.size(); ++i) {
        const results::Pass& p = r.passes[i];
        // Pass numbers start at 1, and each check's pass_number uses the same number to point at
        // its pass.
        number.push_back(std::to_string(i + 1));
        frames.push_back(std::to_string(p.frames));
        valid.push_back(flag_element(p.valid));
        busy.push_back(flag_element(p.busy));
        share.push_back(share_element(p.others_percent));
        display_server.push_back(share_element(p.display_server_percent));
        // Each pass's reasons and histogram are themselves array literals, sent as elements of a
        // text[] and cast to text[] and int[] row by row in the query.
        reasons.push_back(text_array(p.reasons));
        histogram.push_back(counts_array(p.histogram));
        for (std::size_t c = 0; c < p.checks.size(); ++c) {
            check_pass.push_back(std::to_string(i + 1));
            check_position.push_back(std::to_string(c));
            check_name.push_back(p.checks[c].name);
            check_state.push_back(p.checks[c].state);
            check_detail.push_back(p.checks[c].detail);
            check_cost.push_back(number_text(p.checks[c].cost_ms));
        }
    }
    auto raw = [](const std::vector<std::string>& items) {
        return plain_array(items, [](const std::string& s) { return s; });
    };
    bad = db.exec(
        "INSERT INTO passes (run_id, number, frames, valid, busy, others_share, reasons, "
        "histogram, display_server_share) SELECT $1, n, f, v, b, s, r::text[], h::int[], d "
        "FROM unnest($2::int[], $3::bigint[], $4::bool[], $5::bool[], $6::float8[], $7::text[], "
        "$8::text[], $9::float8[]) AS t(n, f, v, b, s, r, h, d)",
        {id, raw(number), raw(frames), raw(valid), raw(busy), raw(share), text_array(reasons),
         text_array(histogram), raw(display_server)});
    if (!bad.ok()) return false;
    // When no pass has checks, no checks statement is sent.
    if (check_pass.empty()) return true;
    bad = db.exec(
        "INSERT INTO checks (run_id, pass_number, position, name, state, detail, cost_ms) "
        "SELECT $1, p, o, n, s, d, c FROM unnest($2::int[], $3::int[], $4::text[], $5::text[], "
        "$6::text[], $7::float8[]) AS t(p, o, n, s, d, c)",
        {id, raw(check_pass), raw(check_position), text_array(check_name), text_array(check_state),
         text_array(check_detail), raw(check_cost)});
    return bad.ok();
}

// Recomputes the machine's summary of one pass length from its visible runs of that length,
// read through runs_machine_median (index only) and runs_machine_recent, a machine's runs and not
// the table's. Called with the machine's row held, so two transactions never write it from
// different views. The last visible run of a length hidden leaves a row of 0 runs, not ranked.
QueryResult refresh_summary(Database& db, const std::string& machine_id,
                            const std::string& pass_ms) {
    // An upsert with one row per machine and pass length. percentile_cont interpolates, so medians
    // of 10, 20, 30 and 40 give 25. It skips runs whose median_valid is NULL, while count(*) still
    // counts them. With no visible runs, runs is 0 and the median is NULL. processor and system
    // come from the latest visible run by machine_time, and are empty when there is none.
    return db.exec(
        "INSERT INTO machine_summaries (machine_id, pass_ms, runs, median_valid, processor, "
        "system) "
        "SELECT $1::bigint, $2::integer, s.runs, s.median, coalesce(l.processor, ''), "
        "coalesce(l.system, '') "
        "FROM (SELECT count(*) AS runs, percentile_cont(0.5) WITHIN GROUP (ORDER BY "
        "median_valid) AS median FROM runs WHERE machine_id = $1::bigint AND pass_ms = "
        "$2::integer AND hidden_at IS NULL) s "
        "LEFT JOIN LATERAL (SELECT processor, system FROM runs WHERE machine_id = $1::bigint AND "
        "pass_ms = $2::integer AND hidden_at IS NULL ORDER BY machine_time DESC LIMIT 1) l ON true "
        "ON CONFLICT (machine_id, pass_ms) DO UPDATE SET runs = excluded.runs, median_valid = "
        "excluded.median_valid, processor = excluded.processor, system = excluded.system",
        {machine_id, pass_ms});
}

}  // namespace

// Returns 201 with the new id, 200 with the stored id when the same run was sent again, 403 or 409
// for refusals, and 503 when the database fails. Every early return leaves before the commit.
StoreOutcome store_run(Database& db, const TokenHolder& holder, const SubmittedRun& run) {
    const results::Run& r = run.record;
    const std::string machine_id = std::to_string(holder.machine_id);
    Transaction t(db);
    if (!t.begun()) return {503, "the database is not reachable", 0};
    // The machine's row is held to the end: its submissions take their turns, so that its binding
    // and its summary are each read and written by one at a time.
    const QueryResult held =
        db.exec("SELECT coalesce(identity, '') FROM machines WHERE id = $1", {machine_id});
    if (!held.ok() || held.rows() != 1) return failed("read the machine", held);
    // An empty identity (NULL is read as '') means the machine has not been bound yet.
    std::string bound = held.text(0, 0);
    if (bound.empty()) {
        // The token's first run binds its machine to the identity the run was measured on.
        const QueryResult binding =
            db.exec("UPDATE machines SET identity = $1 WHERE id = $2", {r.machine, machine_id});
        if (!binding.ok()) {
            // The UPDATE fails this way when another machine row already has this identity, i.e.
            // the run came from a machine that has its own token.
            if (binding.state() == kUniqueViolation)
                return {403,
                        "the run was measured on a machine that has a token of its own; this "
                        "token is machine " +
                            holder.machine_name + "'s",
                        0};
            return failed("bind the machine", binding);
        }
        bound = r.machine;
    }
    // Only the first kShownIdentity characters of the bound identity go into the reply.
    if (bound != r.machine)
        return {403,
                "this token is machine " + holder.machine_name + "'s, bound to the machine " +
                    bound.substr(0, kShownIdentity) +
                    ", and the run was measured on another machine (an administrator lets a "
                    "reinstalled machine bind anew with: token unbind " +
                    holder.machine_name + ")",
                0};
    // ON CONFLICT DO NOTHING with RETURNING gives no row when run_key already exists. The branch
    // below then decides whether this is a harmless resend.
    const QueryResult inserted = db.exec(
        "INSERT INTO runs (run_key, machine_id, body_sha256, format_version, program, label, "
        "machine_date, machine_time, pass_ms, processor, system, passes, valid_passes, "
        "busy_passes, median_valid, mean_valid, stdev_valid, histogram_edges_us) VALUES ($1, $2, "
        "$3, $4, $5, $6, $7, to_timestamp($8), $9, $10, $11, $12, $13, $14, $15, $16, $17, "
        "$18::int[]) ON CONFLICT (run_key) DO NOTHING RETURNING id",
        {run.run_key, std::to_string(holder.machine_id), run.body_sha256,
         std::to_string(run.format_version), r.program, r.label, r.date,
         std::to_string(run.machine_seconds), std::to_string(r.pass_ms), run.processor, run.system,
         std::to_string(r.passes.size()), std::to_string(run.valid_passes),
         std::to_string(run.busy_passes),
         run.valid_passes ? Param(number_text(run.median_valid)) : Param(),
         run.valid_passes ? Param(number_text(run.mean_valid)) : Param(),
         run.valid_passes > 1 ? Param(number_text(run.stdev_valid)) : Param(),
         counts_array(r.histogram_edges_us)});
    if (!inserted.ok()) return failed("store the run", inserted);
    if (inserted.rows() == 0) {
        const QueryResult had = db.exec(
            "SELECT id, machine_id, body_sha256 FROM runs WHERE run_key = $1", {run.run_key});
        if (!had.ok() || had.rows() != 1) return failed("read the stored run", had);
        // A resend only counts as such when both the machine and the body hash match. Anything
        // else is refused, and the stored run stays as it is.
        if (had.integer(0, 1) != holder.machine_id)
            return {409, "a run of this id was stored by another machine", 0};
        if (had.text(0, 2) != run.body_sha256)
            return {409,
                    "the run " + run.run_key +
                        " is stored already with other contents; a stored run is never "
                        "changed",
                    0};
        std::string error;
        // The commit still runs on a resend, so a binding made earlier in this transaction is
        // kept.
        if (!t.commit(error)) return {503, "the database could not commit: " + error, 0};
        return {200, "the run " + run.run_key + " was stored before", had.integer(0, 0)};
    }
    const long long id = inserted.integer(0, 0);
    QueryResult bad;
    // The child rows, last_seen and the summary all belong to the same transaction as the run row.
    // A failure at any step returns before the commit.
    if (!store_rows(db, id, r, bad)) return failed("store the run's passes", bad);
    const QueryResult seen = db.exec("UPDATE machines SET last_seen = now() WHERE id = $1",
                                     {std::to_string(holder.machine_id)});
    if (!seen.ok()) return failed("note the machine's check-in", seen);
    const QueryResult summary = refresh_summary(db, machine_id, std::to_string(r.pass_ms));
    if (!summary.ok()) return failed("update the machine's summary", summary);
    std::string error;
    if (!t.commit(error)) return {503, "the database could not commit: " + error, 0};
    return {201, "the run " + run.run_key + " is stored", id};
}

bool hide_run(Database& db, const std::string& run_key, const std::string& why,
              std::string& error) {
    // A reason is required, and it is checked before the database is touched.
    if (why.empty()) {
        error = "say why the run is hidden (--why TEXT)";
        return false;
    }
    Transaction t(db);
    if (!t.begun()) {
        error = "cannot hide the run: the database is not reachable";
        return false;
    }
    // The machine's row is held as a submission holds it, for its summary.
    const QueryResult machine = db.exec(
        "SELECT m.id, r.pass_ms FROM runs r JOIN machines m ON m.id = r.machine_id WHERE "
        "r.run_key = $1 FOR UPDATE OF m",
        {run_key});
    if (!machine.ok()) {
        error = "cannot hide the run: " + machine.error();
        return false;
    }
    if (machine.rows() != 1) {
        error = "there is no run " + run_key;
        return false;
    }
    const QueryResult hidden = db.exec(
        "UPDATE runs SET hidden_at = now(), hidden_why = $2 WHERE run_key = $1", {run_key, why});
    // The summary is only recomputed when the hide succeeded. Otherwise the error reported is the
    // hide's own.
    const QueryResult summary =
        hidden.ok() ? refresh_summary(db, machine.text(0, 0), machine.text(0, 1)) : QueryResult();
    if (!hidden.ok() || !summary.ok()) {
        error = "cannot hide the run: " + (hidden.ok() ? summary.error() : hidden.error());
        return false;
    }
    if (!t.commit(error)) {
        error = "cannot hide the run: " + error;
        return false;
    }
    return true;
}

QueryResult ranked_machines(Database& db, const std::string& lab) {
    // A machine never seen gets an empty last check-in. An empty lab matches every lab. Within
    // each pass length, machines with no median sort last and ties fall back to the name.
    return db.exec(
        "SELECT m.name, m.lab, coalesce(to_char(m.last_seen AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), ''), s.runs, s.median_valid, s.processor, s.system, "
        "s.pass_ms "
        "FROM machine_summaries s JOIN machines m ON m.id = s.machine_id "
        "WHERE s.runs > 0 AND ($1 = '' OR m.lab = $1) "
        "ORDER BY s.pass_ms DESC, s.median_valid DESC NULLS LAST, m.name",
        {lab});
}

}  // namespace results_server
