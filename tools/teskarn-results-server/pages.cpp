/*
 * Renders the server's read-only pages from the database, each as HTML or, under the /api/ prefix,
 * as JSON carrying the same data. render_page strips the prefix and dispatches by path to the
 * machine ranking, one machine's recent runs, one run, a comparison of chosen runs, or a search.
 * Each handler fills `page` and returns true, or returns false for an unknown machine or run so
 * the caller can answer not found; database errors become a 503 text page through database_failed.
 * Rows share the kRunColumns select list read by run_line, and load_run rebuilds a full run so the
 * results library compares and draws it as --compare does.
 */
#include "pages.h"

#include <map>
#include <vector>

#include "results/compare.h"
#include "results/compare_text.h"
#include "results/json_values.h"
#include "results/page_compare.h"
#include "results/page_html.h"
#include "run_store.h"

namespace results_server {
namespace {

constexpr int kNotFound = 404;
// Every database failure on these pages is answered with this status, never with 500.
constexpr int kServerError = 503;
// The machine's date and the receipt time are both shown when they differ by more than this.
constexpr double kClockSkewSeconds = 60;
constexpr double kPercent = 100;

using results::Checked;
using results::fixed_text;
using results::page_end;
using results::page_start;

std::string json_string(const std::string& s) {
    return results::json_quoted(s);
}

std::string esc(const std::string& s) {
    return results::html_escape(s);
}

// A path segment or query value as a link carries it.
std::string url_part(const std::string& s) {
    // Percent-encodes every byte outside letters, digits and -_.~, so a space becomes %20 and each
    // byte of a multi-byte UTF-8 character is escaped on its own; c >> 4 and c & 15 pick the high
    // and low hex digit.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string number_or_dash(const QueryResult& r, int row, int col, int decimals = 1) {
    // &#8212; is an em dash, shown where the column is null, such as a machine with no valid
    // median.
    return r.null(row, col) ? std::string("&#8212;") : fixed_text(r.number(row, col), decimals);
}

std::string json_number(const QueryResult& r, int row, int col) {
    // The column's text goes out unquoted, so a non-null value is relied on to already read as a
    // JSON number.
    return r.null(row, col) ? std::string("null") : r.text(row, col);
}

HttpResponse html(std::string body) {
    return {200, "text/html; charset=utf-8", std::move(body), {}};
}

HttpResponse json(std::string body) {
    return {200, "application/json", std::move(body), {}};
}

bool database_failed(const std::string& error, HttpResponse& page) {
    // An empty error means no failure and leaves `page` untouched; otherwise `page` becomes the
    // 503 text and true tells the caller to return it as is.
    if (error.empty()) return false;
    page = {kServerError,
            "text/plain; charset=utf-8",
            "the database could not answer: " + error + "\n",
            {}};
    return true;
}

bool database_failed(const QueryResult& r, HttpResponse& page) {
    // Adapts a query result to the string form, so a successful result never touches `page`.
    return database_failed(r.ok() ? std::string() : r.error(), page);
}

std::string nav() {
    return "<p><a href=\"/\">Machines</a> &#183; <a href=\"/search\">Search</a></p>\n";
}

// ---- machines ranked ----

bool machines_page(Database& db, const HttpRequest& q, bool api, HttpResponse& page) {
    // Columns as read below: 0 name, 1 lab, 2 last seen, 3 run count, 4 median valid score, 5
    // processor, 6 system, 7 pass length in ms.
    const QueryResult r = ranked_machines(db, q.arg("lab"));
    if (database_failed(r, page)) return true;
    // Ranks count within one pass length: rows come grouped by it.
    std::vector<int> rank(static_cast<std::size_t>(r.rows()), 1);
    // A rank restarts at 1 whenever the pass length differs from the row above: lengths 500, 500,
    // 1000, 1000, 1000 give ranks 1, 2, 1, 2, 3. This relies on rows of one pass length being
    // adjacent.
    for (int i = 1; i < r.rows(); ++i)
        if (r.text(i, 7) == r.text(i - 1, 7)) rank[i] = rank[i - 1] + 1;
    if (api) {
        std::string out = "{\"machines\":[";
        for (int i = 0; i < r.rows(); ++i) {
            if (i) out += ',';
            // pass_ms and runs are written as raw column text, unquoted, as JSON numbers.
            out += "{\"pass_ms\":" + r.text(i, 7) + ",\"rank\":" + std::to_string(rank[i]) +
                   ",\"name\":" + json_string(r.text(i, 0)) +
                   ",\"lab\":" + json_string(r.text(i, 1)) +
                   ",\"last_seen\":" + json_string(r.text(i, 2)) + ",\"runs\":" + r.text(i, 3) +
                   ",\"median_valid\":" + json_number(r, i, 4) +
                   ",\"processor\":" + json_string(r.text(i, 5)) +
                   ",\"system\":" + json_string(r.text(i, 6)) + "}";
        }
        page = json(out + "]}\n");
        return true;
    }
    std::string out = page_start("TESKARN Bench results: machines") + nav();
    for (int i = 0; i < r.rows(); ++i) {
        // Rank 1 opens a new pass-length group, so the previous group's table is closed before the
        // new heading and table start.
        if (rank[i] == 1) {
            if (i) out += "</table>\n";
            out +=
                "<h2>Passes of " + r.text(i, 7) +
                " ms</h2>\n<table class=\"machines\">\n<tr><th>#</th><th>machine</th><th>lab</th>"
                "<th>median valid score</th><th>runs</th><th>processor</th><th>system</th>"
                "<th>last check-in</th></tr>\n";
        }
        out += "<tr><td>" + std::to_string(rank[i]) +
               "</td><td class=\"score\"><a href=\"/machines/" + url_part(r.text(i, 0)) + "\">" +
               esc(r.text(i, 0)) + "</a></td><td class=\"score\">" + esc(r.text(i, 1)) +
               "</td><td>" + number_or_dash(r, i, 4) + "</td><td>" + r.text(i, 3) +
               "</td><td class=\"score\">" + esc(r.text(i, 5)) + "</td><td class=\"score\">" +
               esc(r.text(i, 6)) + "</td><td class=\"date\">" + esc(r.text(i, 2)) + "</td></tr>\n";
    }
    // Only a page with rows has a table left open to close.
    if (r.rows() > 0)
        out += "</table>\n";
    else
        out += "<p>No machine has sent a run yet.</p>\n";
    page = html(out + page_end());
    return true;
}

// ---- a machine over time ----

struct RunLine {
    long long id = 0;
    std::string key, label, machine_date, received, hidden_why;
    bool hidden = false;
    // Seconds from the machine's own clock to receipt, received_at minus machine_time; positive
    // when the report arrived after the time the machine stamped on it.
    double skew = 0;
    int passes = 0, valid = 0, pass_ms = 0;
    std::string median, mean;
    std::vector<std::uint32_t> counts;  // valid passes
    // Set only when this run's valid passes are beyond noise below those of its earlier peers.
    bool drop = false;
    // The comparison of this run (b) against its pooled peers (a); left untouched when a run has
    // no peers or no valid passes.
    results::Comparison against;
};

// The select list run_line reads by position, columns 0 to 12. Queries append their own columns
// after it, starting at 13, so changing it shifts every later index in load_run and search_page.
// received_at is formatted as UTC with a trailing Z.
const char* kRunColumns =
    "r.id, r.run_key, r.label, r.machine_date, to_char(r.received_at AT TIME ZONE 'UTC', "
    "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), r.hidden_at IS NOT NULL, coalesce(r.hidden_why, ''), "
    "extract(epoch FROM r.received_at - r.machine_time), r.passes, r.valid_passes, "
    "r.median_valid, r.mean_valid, r.pass_ms";

RunLine run_line(const QueryResult& r, int i) {
    RunLine l;
    l.id = r.integer(i, 0);
    l.key = r.text(i, 1);
    l.label = r.text(i, 2);
    l.machine_date = r.text(i, 3);
    l.received = r.text(i, 4);
    l.hidden = r.boolean(i, 5);
    l.hidden_why = r.text(i, 6);
    l.skew = r.number(i, 7);
    l.passes = static_cast<int>(r.integer(i, 8));
    l.valid = static_cast<int>(r.integer(i, 9));
    // An empty median or mean stands for null and is later shown as a dash, or as JSON null.
    l.median = r.null(i, 10) ? "" : fixed_text(r.number(i, 10), 1);
    l.mean = r.null(i, 11) ? "" : fixed_text(r.number(i, 11), 1);
    l.pass_ms = static_cast<int>(r.integer(i, 12));
    return l;
}

bool skewed(const RunLine& l) {
    // Beyond a minute either way, for example a skew of -75 or 90 seconds, the receipt time is
    // shown beside the machine's date.
    return l.skew > kClockSkewSeconds || l.skew < -kClockSkewSeconds;
}

std::string dates_cell(const RunLine& l) {
    std::string cell = esc(l.machine_date);
    if (skewed(l)) cell += "<br><small>received " + esc(l.received) + "</small>";
    return "<td class=\"date\">" + cell + "</td>";
}

// The counts of the passes of the runs `ids` that count (not found invalid), by run.
bool valid_counts(Database& db, const std::vector<long long>& ids,
                  std::map<long long, std::vector<std::uint32_t>>& out, std::string& error) {
    // Builds a PostgreSQL array literal such as {12,15,20} and passes it as one parameter; an
    // empty id list gives {} and so no rows.
    std::string list = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    const QueryResult r = db.exec(
        "SELECT run_id, frames FROM passes WHERE run_id = ANY($1::bigint[]) AND valid IS NOT FALSE "
        "ORDER BY run_id, number",
        {list + "}"});
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    for (int i = 0; i < r.rows(); ++i)
        out[r.integer(i, 0)].push_back(static_cast<std::uint32_t>(r.integer(i, 1)));
    return true;
}

bool machine_page(Database& db, const std::string& name, bool api, HttpResponse& page) {
    const QueryResult m =
        db.exec("SELECT id, lab, coalesce(identity, '') FROM machines WHERE name = $1", {name});
    if (database_failed(m, page)) return true;
    // An unknown machine name returns false and leaves `page` for the caller's not-found answer.
    if (m.rows() == 0) return false;
    // The shown runs and, past the oldest, the runs it is judged against.
    const QueryResult r = db.exec(std::string("SELECT ") + kRunColumns +
                                      " FROM runs r WHERE r.machine_id = $1 ORDER BY "
                                      "r.machine_time DESC, r.run_key DESC LIMIT $2",
                                  {m.text(0, 0), std::to_string(kPageRuns + kDropWindow)});
    if (database_failed(r, page)) return true;
    // Rows come newest first by machine_time, ties broken by run_key: up to kPageRuns to show,
    // then up to kDropWindow older ones kept only as peers for the oldest shown runs.
    std::vector<RunLine> lines;
    std::vector<long long> ids;
    for (int i = 0; i < r.rows(); ++i) {
        lines.push_back(run_line(r, i));
        ids.push_back(lines.back().id);
    }
    std::map<long long, std::vector<std::uint32_t>> counts;
    std::string bad;
    // A failed read leaves its error in `bad`, which database_failed turns into the 503 page.
    if (!valid_counts(db, ids, counts, bad) && database_failed(bad, page)) return true;
    // operator[] gives a run with no valid passes an empty vector, which later skips its
    // comparison.
    for (RunLine& l : lines) l.counts = counts[l.id];
    // A run dropped when its valid passes are below those of the visible runs before it by more
    // than their noise, as --compare judges two runs; only runs of its pass length are its peers.
    const std::size_t shown = std::min<std::size_t>(lines.size(), kPageRuns);
    for (std::size_t i = 0; i < shown; ++i) {
        if (lines[i].hidden) continue;
        std::vector<std::uint32_t> before;
        int taken = 0;
        // Walks only older rows, skipping hidden runs and other pass lengths, and pools the valid
        // passes of at most kDropWindow peers; a run of 500 ms followed by older runs of 500, 1000
        // and 500 ms pools the first and third.
        for (std::size_t k = i + 1; k < lines.size() && taken < kDropWindow; ++k) {
            if (lines[k].hidden || lines[k].pass_ms != lines[i].pass_ms) continue;
            before.insert(before.end(), lines[k].counts.begin(), lines[k].counts.end());
            ++taken;
        }
        // With no peers, or no valid passes of its own, no comparison is made and drop stays
        // false.
        if (before.empty() || lines[i].counts.empty()) continue;
        lines[i].against = results::compare_counts(before, lines[i].counts);
        // Only a fall in the mean is a drop: a run beyond noise but above its peers is not
        // flagged.
        lines[i].drop =
            lines[i].against.beyond_noise && lines[i].against.b.mean < lines[i].against.a.mean;
    }
    // The extra older rows served only as peers and are cut off here, before anything is shown.
    lines.resize(shown);
    if (api) {
        std::string out = "{\"machine\":" + json_string(name) +
                          ",\"lab\":" + json_string(m.text(0, 1)) +
                          ",\"identity\":" + json_string(m.text(0, 2)) + ",\"runs\":[";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const RunLine& l = lines[i];
            // hidden_why is written only for hidden runs; median_valid is null when the run had
            // none.
            out += std::string(i ? "," : "") + "{\"id\":" + json_string(l.key) +
                   ",\"label\":" + json_string(l.label) +
                   ",\"date\":" + json_string(l.machine_date) +
                   ",\"received\":" + json_string(l.received) +
                   ",\"pass_ms\":" + std::to_string(l.pass_ms) +
                   ",\"passes\":" + std::to_string(l.passes) +
                   ",\"valid_passes\":" + std::to_string(l.valid) +
                   ",\"median_valid\":" + (l.median.empty() ? "null" : l.median) +
                   ",\"drop\":" + (l.drop ? "true" : "false") +
                   ",\"hidden\":" + (l.hidden ? "true" : "false") +
                   (l.hidden ? ",\"hidden_why\":" + json_string(l.hidden_why) : "") + "}";
        }
        page = json(out + "]}\n");
        return true;
    }
    std::string out = page_start("Machine " + name) + nav();
    out += "<p>Lab: " + esc(m.text(0, 1)) + " &#183; identity: <code>" + esc(m.text(0, 2)) +
           "</code></p>\n<table id=\"runs\">\n<tr><th>date</th><th>label</th><th>pass</th>"
           "<th>median</th><th>mean</th><th>valid</th><th>against the runs before of its pass "
           "length</th></tr>\n";
    for (const RunLine& l : lines) {
        std::string verdict;
        // A hidden run shows its reason in place of any comparison. Otherwise a drop shows the
        // relative change and the Welch test, a compared run only the relative change, and a run
        // with no peers nothing.
        if (l.hidden)
            verdict = "hidden: " + esc(l.hidden_why);
        else if (l.drop)
            verdict = "<strong>drop</strong>: " +
                      esc(results::relative_text(l.against, "the runs before")) + ", " +
                      esc(results::welch_text(l.against));
        else if (l.against.passes_a > 0)
            verdict = esc(results::relative_text(l.against, "the runs before"));
        // A dropped row reuses the invalid class for its styling.
        out += std::string("<tr") + (l.drop ? " class=\"invalid\"" : "") + ">" + dates_cell(l) +
               "<td class=\"score\"><a href=\"/runs/" + url_part(l.key) + "\">" + esc(l.label) +
               "</a></td><td>" + std::to_string(l.pass_ms) + " ms</td><td>" +
               (l.median.empty() ? "&#8212;" : l.median) + "</td><td>" +
               (l.mean.empty() ? "&#8212;" : l.mean) + "</td><td>" + std::to_string(l.valid) + "/" +
               std::to_string(l.passes) + "</td><td class=\"score\">" + verdict + "</td></tr>\n";
    }
    page = html(out + "</table>\n" + page_end());
    return true;
}

// ---- one run, and runs compared ----

// The run `key` as --compare takes a run; false when there is none.
bool load_run(Database& db, const std::string& key, results::NamedRun& named, RunLine& line,
              std::string& machine, std::string& bad) {
    // Columns 13 to 17 follow kRunColumns: machine name, program, pass length again, histogram
    // edges as array text, and identity.
    const QueryResult r = db.exec(std::string("SELECT ") + kRunColumns +
                                      ", m.name, r.program, r.pass_ms, "
                                      "r.histogram_edges_us::text, coalesce(m.identity, '') FROM "
                                      "runs r JOIN machines m ON m.id = r.machine_id WHERE "
                                      "r.run_key = $1",
                                  {key});
    // A database error fills `bad`; a missing run returns false with `bad` empty, which callers
    // take as not found.
    if (!r.ok()) {
        bad = r.error();
        return false;
    }
    if (r.rows() == 0) return false;
    line = run_line(r, 0);
    machine = r.text(0, 13);
    named = results::NamedRun{};
    named.name = line.label;
    named.source = key;
    results::Run& run = named.run;
    run.program = r.text(0, 14);
    run.label = line.label;
    run.date = line.machine_date;
    // The identity the history wrote, as --compare shows it.
    run.machine = r.text(0, 17);
    run.pass_ms = static_cast<std::uint32_t>(r.integer(0, 15));
    // Pulls every run of decimal digits out of PostgreSQL array text, so {10,20,50} gives 10, 20,
    // 50. A number is kept only once a non-digit follows it, which the closing brace provides.
    auto ints = [](const std::string& text) {
        std::vector<std::uint32_t> out;
        std::uint32_t v = 0;
        bool in = false;
        for (const char c : text) {
            if (c >= '0' && c <= '9') {
                v = v * 10 + static_cast<std::uint32_t>(c - '0');
                in = true;
            } else if (in) {
                out.push_back(v);
                v = 0;
                in = false;
            }
        }
        return out;
    };
    run.histogram_edges_us = ints(r.text(0, 16));
    const std::string id = std::to_string(line.id);
    const QueryResult d = db.exec(
        "SELECT key, value FROM run_descriptions WHERE run_id = $1 ORDER BY position", {id});
    const QueryResult p = db.exec(
        "SELECT number, frames, valid, busy, coalesce(others_share, -1), array_to_json(reasons), "
        "histogram::text, coalesce(display_server_share, -1) FROM passes WHERE run_id = $1 ORDER "
        "BY number",
        {id});
    const QueryResult c = db.exec(
        "SELECT pass_number, name, state, detail, cost_ms FROM checks WHERE run_id = $1 ORDER BY "
        "pass_number, position",
        {id});
    // All three queries run before any is checked; the first failure among descriptions, passes
    // and checks, in that order, is the one reported.
    for (const QueryResult* q : {&d, &p, &c})
        if (!q->ok()) {
            bad = q->error();
            return false;
        }
    for (int i = 0; i < d.rows(); ++i) run.description.push_back({d.text(i, 0), {d.text(i, 1)}});
    // A pass never checked (the title scene's) keeps its flags null.
    auto checked = [&p](int row, int col) {
        return p.null(row, col) ? Checked::not_checked
                                : (p.boolean(row, col) ? Checked::yes : Checked::no);
    };
    // The database keeps shares as fractions of 1, the model in percent.
    auto percent = [&p](int row, int col) {
        const double share = p.number(row, col);
        // coalesce(..., -1) in the query brings a null share as -1, which stays -1 as the mark of
        // no share, while 0.25 becomes 25.
        return share < 0 ? -1 : share * kPercent;
    };
    for (int i = 0; i < p.rows(); ++i) {
        results::Pass pass;
        pass.frames = static_cast<std::uint32_t>(p.integer(i, 1));
        pass.valid = checked(i, 2);
        pass.busy = checked(i, 3);
        pass.others_percent = percent(i, 4);
        pass.display_server_percent = percent(i, 7);
        pass.histogram = ints(p.text(i, 6));
        run.passes.push_back(std::move(pass));
    }
    for (int i = 0; i < c.rows(); ++i) {
        // Checks name their pass by a number counted from 1; a check whose number falls outside
        // the loaded passes is dropped.
        const std::size_t n = static_cast<std::size_t>(c.integer(i, 0));
        if (n >= 1 && n <= run.passes.size())
            run.passes[n - 1].checks.push_back(
                {c.text(i, 1), c.text(i, 2), c.text(i, 3), c.number(i, 4)});
    }
    return true;
}

std::string flag_json(Checked c) {
    // Maps the three states onto JSON null, true and false, so an unchecked pass is told apart
    // from a failed one.
    return c == Checked::not_checked ? "null" : c == Checked::yes ? "true" : "false";
}

std::string flag_words(Checked c) {
    return c == Checked::not_checked ? "not checked" : c == Checked::yes ? "yes" : "no";
}

bool run_page(Database& db, const std::string& key, bool api, HttpResponse& page) {
    results::NamedRun named;
    RunLine line;
    std::string machine, bad;
    // A missing run gives an empty `bad`, so database_failed returns false and render_page answers
    // not found; a database error answers 503.
    if (!load_run(db, key, named, line, machine, bad)) return database_failed(bad, page);
    const results::Run& run = named.run;
    if (api) {
        // Unlike the machine page, hidden_why is always present here, empty for a visible run.
        std::string out = "{\"id\":" + json_string(key) + ",\"machine\":" + json_string(machine) +
                          ",\"label\":" + json_string(line.label) +
                          ",\"date\":" + json_string(line.machine_date) +
                          ",\"received\":" + json_string(line.received) +
                          ",\"hidden\":" + (line.hidden ? "true" : "false") +
                          ",\"hidden_why\":" + json_string(line.hidden_why) +
                          ",\"pass_ms\":" + std::to_string(run.pass_ms) + ",\"description\":{";
        for (std::size_t i = 0; i < run.description.size(); ++i)
            out += std::string(i ? "," : "") + json_string(run.description[i].key) + ":" +
                   json_string(results::fact_text(run.description[i]));
        out += "},\"passes\":[";
        for (std::size_t i = 0; i < run.passes.size(); ++i) {
            const results::Pass& p = run.passes[i];
            out +=
                std::string(i ? "," : "") + "{\"frames\":" + std::to_string(p.frames) +
                ",\"valid\":" + flag_json(p.valid) + ",\"busy\":" + flag_json(p.busy) +
                ",\"others_share\":" +
                (p.others_percent < 0 ? "null" : fixed_text(p.others_percent, 1)) +
                ",\"display_server_share\":" +
                (p.display_server_percent < 0 ? "null" : fixed_text(p.display_server_percent, 1)) +
                ",\"checks\":[";
            for (std::size_t k = 0; k < p.checks.size(); ++k)
                out += std::string(k ? "," : "") + "{\"name\":" + json_string(p.checks[k].name) +
                       ",\"state\":" + json_string(p.checks[k].state) +
                       ",\"detail\":" + json_string(p.checks[k].detail) + "}";
            out += "],\"histogram\":[";
            for (std::size_t k = 0; k < p.histogram.size(); ++k)
                out += (k ? "," : "") + std::to_string(p.histogram[k]);
            out += "]}";
        }
        page = json(out + "]}\n");
        return true;
    }
    // The run's own page is the comparison page of one run: the same tables and charts, titled
    // as the run, with its place in the lab above them and its passes' checks below.
    results::ComparePageParts parts;
    parts.title = "Run " + line.label;
    parts.before =
        nav() + "<p>Machine <a href=\"/machines/" + url_part(machine) + "\">" + esc(machine) +
        "</a> &#183; run <code>" + esc(key) + "</code> &#183; " + "measured <span class=\"date\">" +
        esc(line.machine_date) + "</span>" +
        (skewed(line) ? " &#183; received <span class=\"date\">" + esc(line.received) + "</span>"
                      : "") +
        "</p>\n";
    if (line.hidden)
        parts.before +=
            "<p class=\"busy\">Hidden by an administrator: " + esc(line.hidden_why) + "</p>\n";
    // Each pass with its checks and why it did not count.
    std::string& passes = parts.after;
    passes =
        "<h2>Passes and checks</h2>\n<table id=\"passes\">\n<tr><th>pass</th><th>frames</th>"
        "<th>counts</th><th>busy</th><th>checks</th><th>why not</th></tr>\n";
    for (std::size_t i = 0; i < run.passes.size(); ++i) {
        const results::Pass& p = run.passes[i];
        // results::counts decides whether the pass counted; a pass that did not gets the invalid
        // class on its row.
        const bool counts = results::counts(p);
        std::string checks, reasons;
        for (const results::Check& c : p.checks)
            checks += esc(c.name) + ": " + esc(c.state) +
                      (c.detail.empty() ? "" : " (" + esc(c.detail) + ")") + "<br>";
        for (const std::string& r : p.reasons) reasons += esc(r) + "<br>";
        passes += std::string("<tr") + (counts ? "" : " class=\"invalid\"") + "><td>" +
                  std::to_string(i + 1) + "</td><td>" + std::to_string(p.frames) +
                  "</td><td class=\"" + (counts ? "valid\">yes" : "invalid\">no") + "</td><td>" +
                  flag_words(p.busy) + "</td><td class=\"score\">" + checks +
                  "</td><td class=\"score\">" + reasons + "</td></tr>\n";
    }
    passes += "</table>\n";
    // compare_page given this one run draws it alone, with `before` above and the passes table
    // below.
    page = html(results::compare_page({named}, parts));
    return true;
}

bool compare_page(Database& db, const HttpRequest& q, bool api, HttpResponse& page) {
    std::vector<results::NamedRun> runs;
    // Each run= value is resolved in the order given, and that order is kept: the first becomes
    // the baseline the others are measured against.
    for (const std::string& pick : q.args("run")) {
        // By id, else by label when one visible run has it.
        std::string key = pick;
        const QueryResult byid = db.exec("SELECT 1 FROM runs WHERE run_key = $1", {pick});
        if (database_failed(byid, page)) return true;
        if (byid.rows() == 0) {
            const QueryResult bylabel = db.exec(
                "SELECT run_key FROM runs WHERE label = $1 AND hidden_at IS NULL LIMIT 2", {pick});
            if (database_failed(bylabel, page)) return true;
            if (bylabel.rows() != 1) {
                // Both an ambiguous and an unknown name answer 404 with the reason, and the whole
                // comparison stops.
                page = {kNotFound,
                        "text/plain; charset=utf-8",
                        (bylabel.rows() ? "more than one run is labelled " : "no run is named ") +
                            pick + "\n",
                        {}};
                return true;
            }
            key = bylabel.text(0, 0);
        }
        results::NamedRun run;
        RunLine line;
        std::string machine, bad;
        // A run gone between the lookup and the load gives false with `bad` empty, so the whole
        // request answers not found.
        if (!load_run(db, key, run, line, machine, bad)) return database_failed(bad, page);
        // The run is named as the user wrote it, id or label, not by its stored label.
        run.name = pick;
        runs.push_back(std::move(run));
    }
    // With no run= at all the answer is 400 with a usage hint.
    if (runs.empty()) {
        page = {400, "text/plain; charset=utf-8", "name the runs: /compare?run=A&run=B\n", {}};
        return true;
    }
    if (api) {
        // One entry per run, in the order given, each measured against the first.
        const std::vector<results::AgainstBaseline> against = results::compare_runs(runs);
        // The lines --compare prints for the same runs.
        std::string out = "{\"lines\":[";
        const std::vector<std::string> lines = results::compare_runs_lines(runs);
        for (std::size_t i = 0; i < lines.size(); ++i)
            out += (i ? "," : "") + json_string(lines[i]);
        out += "],\"runs\":[";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const results::AgainstBaseline& a = against[i];
            out += std::string(i ? "," : "") + "{\"name\":" + json_string(runs[i].name) +
                   ",\"id\":" + json_string(runs[i].source) +
                   ",\"mean\":" + fixed_text(a.figures.spread.mean, 3) +
                   ",\"valid_passes\":" + std::to_string(a.figures.counted.size()) +
                   ",\"passes\":" + std::to_string(a.figures.passes);
            // The first run is the baseline, so only the later ones carry against_first, p and
            // beyond_noise; p is written with six decimals.
            if (i > 0)
                out +=
                    ",\"against_first\":" + json_string(results::relative_text(a.comparison, "A")) +
                    ",\"p\":" + fixed_text(a.comparison.p, 6) +
                    ",\"beyond_noise\":" + (a.comparison.beyond_noise ? "true" : "false");
            out += "}";
        }
        page = json(out + "]}\n");
        return true;
    }
    // nav() fills the middle of ComparePageParts by position, between two empty strings.
    page = html(results::compare_page(runs, {"", nav(), ""}));
    return true;
}

// ---- search ----

bool search_page(Database& db, const HttpRequest& q, bool api, HttpResponse& page) {
    const std::string processor = q.arg("processor"), system = q.arg("system"),
                      label = q.arg("label"), from = q.arg("from"), to = q.arg("to");
    // Every filter is optional: an empty value makes its $n = '' test true and drops that
    // condition. to names the last day included, since times before the next day's midnight match.
    // Hidden runs are never listed, and at most kPageRuns newest come back.
    const QueryResult r = db.exec(
        std::string("SELECT ") + kRunColumns +
            ", m.name, r.processor, r.system FROM runs r JOIN machines m ON m.id = r.machine_id "
            "WHERE r.hidden_at IS NULL AND ($1 = '' OR r.processor = $1) AND ($2 = '' OR "
            "r.system = $2) AND ($3 = '' OR r.label = $3) AND ($4 = '' OR r.machine_time >= "
            "$4::date) AND ($5 = '' OR r.machine_time < $5::date + 1) ORDER BY r.machine_time "
            "DESC LIMIT $6",
        {processor, system, label, from, to, std::to_string(kPageRuns)});
    // SQLSTATE class 22 is data exceptions, a malformed date among them, so a bad from or to
    // answers 400 rather than 503.
    if (!r.ok() && r.state().rfind("22", 0) == 0) {
        page = {400, "text/plain; charset=utf-8", "dates are YYYY-MM-DD\n", {}};
        return true;
    }
    if (database_failed(r, page)) return true;
    if (api) {
        std::string out = "{\"runs\":[";
        for (int i = 0; i < r.rows(); ++i) {
            const RunLine l = run_line(r, i);
            out += std::string(i ? "," : "") + "{\"id\":" + json_string(l.key) +
                   ",\"machine\":" + json_string(r.text(i, 13)) +
                   ",\"label\":" + json_string(l.label) +
                   ",\"date\":" + json_string(l.machine_date) +
                   ",\"processor\":" + json_string(r.text(i, 14)) +
                   ",\"system\":" + json_string(r.text(i, 15)) +
                   ",\"median_valid\":" + (l.median.empty() ? "null" : l.median) + "}";
        }
        page = json(out + "]}\n");
        return true;
    }
    // Each field echoes its current filter, escaped, so the form shows the search that produced
    // the table.
    auto field = [&](const char* name, const char* title, const std::string& value) {
        return std::string("<label>") + title + " <input name=\"" + name + "\" value=\"" +
               esc(value) + "\"></label> ";
    };
    std::string out =
        page_start("Search runs") + nav() + "<form method=\"get\" action=\"/search\">" +
        field("processor", "Processor", processor) + field("system", "System", system) +
        field("label", "Label", label) + field("from", "From", from) + field("to", "To", to) +
        "<button>Search</button></form>\n";
    out +=
        "<table id=\"runs\">\n<tr><th>date</th><th>machine</th><th>label</th><th>median</th>"
        "<th>processor</th><th>system</th></tr>\n";
    for (int i = 0; i < r.rows(); ++i) {
        const RunLine l = run_line(r, i);
        out += "<tr>" + dates_cell(l) + "<td class=\"score\"><a href=\"/machines/" +
               url_part(r.text(i, 13)) + "\">" + esc(r.text(i, 13)) +
               "</a></td><td class=\"score\"><a href=\"/runs/" + url_part(l.key) + "\">" +
               esc(l.label) + "</a></td><td>" + (l.median.empty() ? "&#8212;" : l.median) +
               "</td><td class=\"score\">" + esc(r.text(i, 14)) + "</td><td class=\"score\">" +
               esc(r.text(i, 15)) + "</td></tr>\n";
    }
    page = html(out + "</table>\n" + page_end());
    return true;
}

}  // namespace

// Returns false when no page matches, or the named machine or run does not exist, so the caller
// can answer not found; otherwise true with `page` set.
bool render_page(Database& db, const HttpRequest& q, HttpResponse& page) {
    std::string path = q.path;
    const bool api = path.rfind("/api/", 0) == 0;
    // substr(4) keeps the slash, so /api/search becomes /search and both forms share one dispatch.
    if (api) path = path.substr(4);
    if (path == "/" || path == "/machines") return machines_page(db, q, api, page);
    if (path == "/compare") return compare_page(db, q, api, page);
    if (path == "/search") return search_page(db, q, api, page);
    // The path comes here with its %-escapes already decoded.
    const std::string machines = "/machines/", runs = "/runs/";
    // Everything after the prefix is the name or key, taken whole, so /machines/a/b looks for a
    // machine named a/b.
    if (path.rfind(machines, 0) == 0)
        return machine_page(db, path.substr(machines.size()), api, page);
    if (path.rfind(runs, 0) == 0) return run_page(db, path.substr(runs.size()), api, page);
    return false;
}

}  // namespace results_server
