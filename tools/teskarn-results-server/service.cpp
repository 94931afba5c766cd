/*
 * Routes each HTTP request to an answer. A POST to /api/runs needs a live submit token, then a
 * submission that read_submission accepts, and then store_run. A GET or HEAD of /health is
 * answered without the database. Every other GET or HEAD needs this thread's database connection
 * and, unless open_reading is set, a read or admin token, before render_page builds it. Each
 * worker thread keeps its own Database, and refusals are small JSON objects carrying the status
 * and a one-line reason.
 */
#include "service.h"

#include "database.h"
#include "pages.h"
#include "results/json_values.h"
#include "run_store.h"
#include "submission.h"
#include "tokens.h"

namespace results_server {
namespace {

constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kMethodNotAllowed = 405;
constexpr int kUnavailable = 503;

// The body reads like {"status":404,"reason":"no such page"}; `extra` is spliced in before the
// closing brace, so it must begin with a comma, as submit's ,"run":"KEY" does.
HttpResponse json_answer(int status, const std::string& reason, const std::string& extra = {}) {
    HttpResponse r;
    r.status = status;
    r.type = "application/json";
    r.body = "{\"status\":" + std::to_string(status) +
             ",\"reason\":" + results::json_quoted(reason) + extra + "}\n";
    return r;
}

// This thread's connection, made again when the database went away.
Database* thread_database(const std::string& conninfo, std::string& error) {
    // thread_local gives each worker its own connection, made on the thread's first call, so no
    // connection is shared between threads; `conninfo` is used only when connecting.
    thread_local Database db;
    if (db.connected()) return &db;
    if (!db.connect(conninfo, error)) return nullptr;
    return &db;
}

// Each alphabet character adds 6 bits and a byte is emitted whenever 8 are held; "YTpi" gives 24,
// 19, 41, 34, that is the bytes 'a', ':', 'b'. Decoding stops at the first '=', and any character
// outside the alphabet, a space included, gives the empty string. High bits that fall out of
// `value` do not matter, because only the lowest bits+8 are read.
std::string base64_decode(const std::string& in) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : in) {
        if (c == '=') break;
        const std::size_t v = kAlphabet.find(c);
        if (v == std::string::npos) return {};
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// Refusals follow this order: no token (401), no connection or a failed lookup query (503), then
// an unknown or revoked token (401), then a token of another kind (403), and only then is the body
// read.
HttpResponse submit(const ServiceSettings& settings, const HttpRequest& q) {
    const std::string token = presented_token(q.authorization);
    if (token.empty())
        return json_answer(kUnauthorized, "no token: send Authorization: Bearer TOKEN");
    std::string error;
    Database* db = thread_database(settings.conninfo, error);
    if (db == nullptr) return json_answer(kUnavailable, "the database is not reachable; retry");
    TokenHolder holder;
    if (!look_up_token(*db, token, holder, error))
        return json_answer(kUnavailable, "the database is not reachable; retry");
    if (!holder.known) return json_answer(kUnauthorized, "the token is not known to this server");
    if (holder.revoked) return json_answer(kUnauthorized, "the token was revoked");
    if (holder.kind != TokenKind::submit)
        return json_answer(kForbidden, "the token is not a machine's: it cannot submit runs");
    SubmittedRun run;
    const SubmissionVerdict verdict = read_submission(q.arg("id"), q.body, run);
    if (!verdict.accepted()) return json_answer(verdict.status, verdict.reason);
    const StoreOutcome out = store_run(*db, holder, run);
    // The run's key is added to the answer only when store_run reports a run id.
    return json_answer(
        out.status, out.reason,
        out.run_id ? ",\"run\":" + results::json_quoted(run.run_key) : std::string());
}

}  // namespace

// Both prefixes are case-sensitive and take exactly one space. A bearer token is the rest of the
// header as it is. For basic authentication the user name before the first colon is ignored and
// everything after it is the token, so "Basic YTpi" yields "b".
std::string presented_token(const std::string& authorization) {
    const std::string bearer = "Bearer ";
    const std::string basic = "Basic ";
    if (authorization.rfind(bearer, 0) == 0) return authorization.substr(bearer.size());
    if (authorization.rfind(basic, 0) == 0) {
        const std::string pair = base64_decode(authorization.substr(basic.size()));
        const std::size_t colon = pair.find(':');
        return colon == std::string::npos ? std::string() : pair.substr(colon + 1);
    }
    return {};
}

// Methods are checked before the database is touched, so a refused method or /health never needs a
// connection.
HttpResponse Service::handle(const HttpRequest& q) {
    if (q.path == "/api/runs" && q.method == "POST") return submit(settings_, q);
    if (q.method != "GET" && q.method != "HEAD")
        return json_answer(kMethodNotAllowed, "only GET, and POST to /api/runs, are answered");
    if (q.path == "/health") return {200, "text/plain; charset=utf-8", "ok\n", {}};
    std::string error;
    Database* db = thread_database(settings_.conninfo, error);
    if (db == nullptr) return json_answer(kUnavailable, "the database is not reachable; retry");
    // Here a failed lookup query answers 401, not 503. Read and admin tokens may read, but submit
    // tokens may not. The WWW-Authenticate header makes a browser ask for basic authentication,
    // whose password is then taken as the token.
    if (!settings_.open_reading) {
        TokenHolder holder;
        const std::string token = presented_token(q.authorization);
        if (token.empty() || !look_up_token(*db, token, holder, error) || !holder.known ||
            holder.revoked || holder.kind == TokenKind::submit) {
            HttpResponse r = json_answer(kUnauthorized, "reading needs a read token");
            r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"teskarn results\"");
            return r;
        }
    }
    HttpResponse page;
    if (!render_page(*db, q, page)) return json_answer(kNotFound, "no such page");
    return page;
}

}  // namespace results_server
