/*
 * Wraps libpq. QueryResult owns one PGresult and reads its values as text, integers or doubles,
 * and Database owns the connection and sends every statement through it. Transaction brackets
 * statements with BEGIN and COMMIT or ROLLBACK on the same Database. Errors come back as one line
 * from one_line, so they fit a log line or a page.
 */
#include "database.h"

#include <cstdlib>

namespace results_server {
namespace {

// Null gives an empty string. Trailing newlines and spaces are dropped, and inner newlines become
// spaces.
std::string one_line(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

bool QueryResult::ok() const {
    if (!result_) return false;
    const ExecStatusType s = PQresultStatus(result_.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string QueryResult::text(int row, int column) const {
    const char* v = PQgetvalue(result_.get(), row, column);
    return v ? std::string(v, static_cast<std::size_t>(PQgetlength(result_.get(), row, column)))
             : std::string();
}

long long QueryResult::integer(int row, int column) const {
    // libpq gives a NULL value as an empty string, so it reads as 0.
    return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

double QueryResult::number(int row, int column) const {
    return std::strtod(PQgetvalue(result_.get(), row, column), nullptr);
}

std::string QueryResult::error() const {
    if (!result_) return "no answer from the database";
    return ok() ? std::string() : one_line(PQresultErrorMessage(result_.get()));
}

std::string QueryResult::state() const {
    if (!result_) return {};
    const char* s = PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE);
    return s ? s : "";
}

bool Database::connect(const std::string& conninfo, std::string& error) {
    // Kept before trying, so reconnect can retry even after this attempt failed.
    conninfo_ = conninfo;
    conn_.reset(PQconnectdb(conninfo.c_str()));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
        error = "cannot connect to the database: " +
                one_line(conn_ ? PQerrorMessage(conn_.get()) : "out of memory");
        conn_.reset();
        return false;
    }
    // The database's notices ("already exists, skipping") are not the server's to print.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
    // Machines' texts are UTF-8; the answer after COMMIT means the run is on disk. Compiling a
    // page's query costs more than the query itself: no JIT.
    QueryResult set(PQexec(conn_.get(),
                           "SET client_encoding = 'UTF8'; SET synchronous_commit = on; "
                           "SET statement_timeout = '30s'; SET jit = off"));
    // The four SETs go through PQexec because PQexecParams runs a single command. A failed setup
    // drops the connection, so connected() reports false.
    if (!set.ok()) {
        error = "cannot set up the database connection: " + set.error();
        conn_.reset();
        return false;
    }
    return true;
}

bool Database::connected() const {
    return conn_ && PQstatus(conn_.get()) == CONNECTION_OK;
}

bool Database::reconnect(std::string& error) {
    return connect(conninfo_, error);
}

QueryResult Database::exec(const std::string& sql, const std::vector<Param>& params) {
    if (!conn_) return QueryResult();
    std::vector<const char*> values;
    values.reserve(params.size());
    // An empty Param becomes a null pointer, which libpq sends as SQL NULL. The pointers borrow
    // params' strings only for the length of this call.
    for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
    // Text parameters with their types left to the server, and text results.
    return QueryResult(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0));
}

QueryResult Database::exec_script(const std::string& sql) {
    if (!conn_) return QueryResult();
    return QueryResult(PQexec(conn_.get(), sql.c_str()));
}

Transaction::Transaction(Database& db) : db_(db) {
    begun_ = db_.exec("BEGIN").ok();
}

Transaction::~Transaction() {
    if (begun_ && !done_) db_.exec("ROLLBACK");
}

bool Transaction::commit(std::string& error) {
    // Marked done first, so the destructor never sends ROLLBACK after a COMMIT was tried, whether
    // or not it succeeded.
    done_ = true;
    const QueryResult r = db_.exec("COMMIT");
    if (!r.ok()) {
        error = r.error();
        return false;
    }
    // A COMMIT of a transaction that failed earlier answers ROLLBACK without an error.
    if (r.command() != "COMMIT") {
        error = "the transaction was rolled back";
        return false;
    }
    return true;
}

// An empty list gives {}. Each element is quoted, so an empty string or the word NULL stays
// ordinary text rather than an SQL NULL.
std::string text_array(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

}  // namespace results_server
