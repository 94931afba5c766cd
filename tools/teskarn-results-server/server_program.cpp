/*
 * The command-line entry point of the results server. parse turns argv into Options, and
 * results_server_main dispatches on the first operand to serve, migrate, token or hide. Every
 * command but help first connects to the database and applies migrations, so the rest of the code
 * always finds the schema in place. serve checks the TLS or plain-HTTP choice and fills
 * HttpSettings. It blocks the stop signals before the HTTP workers start and then waits for one of
 * them in sigwait before stopping the server.
 */
#include "server_program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database.h"
#include "http_server.h"
#include "migrations.h"
#include "run_store.h"
#include "service.h"
#include "submission.h"
#include "tokens.h"

namespace results_server {
namespace {

// The exit status for a usage error. 0 means success and 1 any other failure.
constexpr int kUsage = 2;
constexpr int kDefaultTlsPort = 8443;
constexpr int kDefaultPlainPort = 8080;
// Where the database is when --database is not given (a libpq connection string).
constexpr const char* kDatabaseVariable = "TESKARN_DATABASE";

const char* kUsageText =
    "usage: teskarn-results-server [serve] [--database CONNINFO] [--listen ADDRESS] [--port N]\n"
    "                              (--cert FILE --key FILE | --plain-http) [--threads N]\n"
    "                              [--rate PER_SECOND] [--connections-per-address N]\n"
    "                              [--port-file FILE] [--open-reading]\n"
    "       teskarn-results-server migrate [--to N] [--database CONNINFO]\n"
    "       teskarn-results-server token add (--machine NAME [--lab LAB] | --read | --admin)\n"
    "       teskarn-results-server token revoke MACHINE|TOKEN\n"
    "       teskarn-results-server token list\n"
    "       teskarn-results-server token unbind MACHINE\n"
    "       teskarn-results-server hide RUN --why TEXT\n"
    "The database is a libpq connection string, from --database or TESKARN_DATABASE.\n";

// Filled only by parse. Options a command does not use are ignored by it.
struct Options {
    std::vector<std::string> words;  // the command and its operands
    std::string database;
    std::string listen = "127.0.0.1";
    // -1 means no --port was given, and serve then picks the TLS or plain default.
    int port = -1;
    std::string cert, key, port_file;
    bool plain_http = false;
    bool open_reading = false;
    unsigned threads = 8;
    double rate = 50;
    unsigned per_address = 64;
    // 0 is passed to migrated by every command except migrate --to N.
    int to = 0;
    std::string machine, lab, why;
    bool read = false, admin = false;
};

// Accepts a whole decimal number within [low, high]. "80x" and "" are refused. Out-of-range text
// clamped by strtol lands outside the range and is refused too.
bool number_option(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    // The environment variable is read before the loop, so --database overrides it wherever it
    // appears.
    if (const char* env = std::getenv(kDatabaseVariable)) o.database = env;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as this option's value. When it is missing, the error names
        // the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--database") {
            if (!value(o.database)) return false;
        } else if (a == "--listen") {
            if (!value(o.listen)) return false;
        } else if (a == "--port") {
            if (!value(v) || !number_option(v, 0, 65535, n))
                return error = "--port takes 0..65535", false;
            o.port = static_cast<int>(n);
        } else if (a == "--threads") {
            if (!value(v) || !number_option(v, 1, 256, n))
                return error = "--threads takes 1..256", false;
            o.threads = static_cast<unsigned>(n);
        } else if (a == "--rate") {
            if (!value(v) || !number_option(v, 0, 1000000, n))
                return error = "--rate takes requests per second per address (0: no limit)", false;
            o.rate = static_cast<double>(n);
        } else if (a == "--connections-per-address") {
            if (!value(v) || !number_option(v, 1, 100000, n))
                return error = "--connections-per-address takes 1..100000", false;
            o.per_address = static_cast<unsigned>(n);
        } else if (a == "--to") {
            if (!value(v) || !number_option(v, 1, 9999, n))
                return error = "--to takes a schema version", false;
            o.to = static_cast<int>(n);
        } else if (a == "--cert") {
            if (!value(o.cert)) return false;
        } else if (a == "--key") {
            if (!value(o.key)) return false;
        } else if (a == "--port-file") {
            if (!value(o.port_file)) return false;
        } else if (a == "--machine") {
            if (!value(o.machine)) return false;
        } else if (a == "--lab") {
            if (!value(o.lab)) return false;
        } else if (a == "--why") {
            if (!value(o.why)) return false;
        } else if (a == "--help" || a == "-h") {
            // Put first so that help wins over any command word given with it.
            o.words.insert(o.words.begin(), "help");
        } else if (a == "--plain-http") {
            o.plain_http = true;
        } else if (a == "--open-reading") {
            o.open_reading = true;
        } else if (a == "--read") {
            o.read = true;
        } else if (a == "--admin") {
            o.admin = true;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            o.words.push_back(a);
        }
    }
    return true;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // Reading to the end of the file counts as success. Any other failure of the stream does not.
    return static_cast<bool>(in) || in.eof();
}

bool open_database(const Options& o, Database& db) {
    std::string error;
    if (!db.connect(o.database, error)) {
        std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool migrated(Database& db, int to) {
    std::vector<int> applied;
    std::string error;
    if (!migrate(db, to, applied, error)) {
        std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
        return false;
    }
    for (const int v : applied) std::printf("applied schema migration %04d\n", v);
    return true;
}

int serve(const Options& o) {
    // Giving either file asks for TLS, and then both are required. TLS takes precedence over
    // --plain-http when both are given.
    const bool tls = !o.cert.empty() || !o.key.empty();
    if (tls && (o.cert.empty() || o.key.empty())) {
        std::fprintf(stderr, "teskarn-results-server: HTTPS needs both --cert and --key\n");
        return kUsage;
    }
    if (!tls && !o.plain_http) {
        std::fprintf(stderr,
                     "teskarn-results-server: give --cert FILE --key FILE for HTTPS, or "
                     "--plain-http to serve without TLS\n");
        return kUsage;
    }
    HttpSettings http;
    http.address = o.listen;
    // E.g. with no --port, TLS listens on 8443 and plain HTTP on 8080. --port 0 is passed through,
    // and the port actually bound is read back from server.port().
    http.port = o.port >= 0 ? o.port : tls ? kDefaultTlsPort : kDefaultPlainPort;
    http.threads = o.threads;
    http.requests_per_second = o.rate;
    http.per_address_connections = o.per_address;
    http.body_cap = kMaxBodyBytes;
    if (tls && (!read_file(o.cert, http.cert_pem) || !read_file(o.key, http.key_pem))) {
        std::fprintf(stderr, "teskarn-results-server: cannot read %s or %s\n", o.cert.c_str(),
                     o.key.c_str());
        return 1;
    }
    Database db;
    if (!open_database(o, db) || !migrated(db, 0)) return 1;
    ServiceSettings settings;
    settings.conninfo = o.database;
    // On a network, reading needs a token unless the administrator opened it.
    settings.open_reading = loopback_address(o.listen) || o.open_reading;
    Service service(settings);

    // SIGTERM and SIGINT are taken by this thread alone, after the workers started with them
    // blocked.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    // Blocked before server.start, because threads inherit the creating thread's signal mask. The
    // workers therefore never take SIGTERM or SIGINT, and sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // A write to a peer that has closed then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    HttpServer server;
    std::string error;
    if (!server.start(
            http, [&service](const HttpRequest& q) { return service.handle(q); }, error)) {
        std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
        return 1;
    }
    // An address containing ':' is taken as IPv6 and bracketed, as a URL needs.
    const std::string host =
        o.listen.find(':') != std::string::npos ? "[" + o.listen + "]" : o.listen;
    std::printf("teskarn-results-server: listening on %s://%s:%d/\n", tls ? "https" : "http",
                host.c_str(), server.port());
    std::fflush(stdout);
    if (!o.port_file.empty()) {
        // Written whole under another name first: a reader never sees half a number.
        const std::string temp = o.port_file + ".tmp";
        std::ofstream(temp) << server.port() << "\n";
        // rename replaces the target in one step on POSIX when both names are on the same file
        // system.
        std::rename(temp.c_str(), o.port_file.c_str());
    }
    int signal = 0;
    // The main thread waits here until SIGTERM or SIGINT arrives.
    sigwait(&stop_signals, &signal);
    server.stop();
    std::printf("teskarn-results-server: stopped\n");
    return 0;
}

int token_command(const Options& o) {
    Database db;
    // Checked before connecting, so a bare "token" prints the usage without touching the database.
    if (o.words.size() < 2) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    if (!open_database(o, db) || !migrated(db, 0)) return 1;
    std::string error;
    if (o.words[1] == "add") {
        // --admin wins over --read. With neither, the token is a submit token, and that kind needs
        // a machine name.
        const TokenKind kind = o.admin  ? TokenKind::admin
                               : o.read ? TokenKind::read
                                        : TokenKind::submit;
        if (kind == TokenKind::submit && o.machine.empty()) {
            std::fprintf(stderr,
                         "teskarn-results-server: token add needs --machine NAME, "
                         "--read or --admin\n");
            return kUsage;
        }
        std::string token;
        if (!add_token(db, kind, o.machine, o.lab, token, error)) {
            std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
            return 1;
        }
        // The only time the token is shown: the database keeps its hash.
        std::printf("%s\n", token.c_str());
        return 0;
    }
    if (o.words[1] == "revoke" && o.words.size() == 3) {
        int revoked = 0;
        if (!revoke_token(db, o.words[2], revoked, error)) {
            std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
            return 1;
        }
        // A revoke that matched nothing is reported as a failure.
        if (revoked == 0) {
            std::fprintf(stderr, "teskarn-results-server: no live token of that machine or text\n");
            return 1;
        }
        std::printf("revoked %d token%s\n", revoked, revoked == 1 ? "" : "s");
        return 0;
    }
    if (o.words[1] == "list" && o.words.size() == 2) {
        std::vector<TokenLine> lines;
        if (!list_tokens(db, lines, error)) {
            std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
            return 1;
        }
        std::printf("id\tkind\tmachine\tlab\tbound to\tmade\trevoked\n");
        for (const TokenLine& t : lines) {
            // Only submit tokens have a machine, lab and binding. The other kinds show "-" in
            // those columns.
            const bool machine = t.kind == token_kind_name(TokenKind::submit);
            const std::string bound = !machine             ? "-"
                                      : t.identity.empty() ? "(unbound: its next run binds it)"
                                                           : t.identity;
            std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s\n", t.id, t.kind.c_str(),
                        machine ? t.machine.c_str() : "-", machine ? t.lab.c_str() : "-",
                        bound.c_str(), t.created.c_str(),
                        t.revoked.empty() ? "-" : t.revoked.c_str());
        }
        return 0;
    }
    if (o.words[1] == "unbind" && o.words.size() == 3) {
        if (!unbind_machine(db, o.words[2], error)) {
            std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s is unbound: the next run sent with its token binds it\n",
                    o.words[2].c_str());
        return 0;
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
}

}  // namespace
}  // namespace results_server

int results_server_main(int argc, char** argv) {
    using namespace results_server;
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "teskarn-results-server: %s\n%s", error.c_str(), kUsageText);
        return kUsage;
    }
    // No operand means serve. "serve" with extra operands falls through to the usage text.
    const std::string command = o.words.empty() ? "serve" : o.words[0];
    if (command == "help") {
        // Help goes to stdout with status 0. Usage errors go to stderr with kUsage.
        std::fputs(kUsageText, stdout);
        return 0;
    }
    if (command == "serve" && o.words.size() <= 1) return serve(o);
    if (command == "migrate" && o.words.size() == 1) {
        Database db;
        return open_database(o, db) && migrated(db, o.to) ? 0 : 1;
    }
    if (command == "token") return token_command(o);
    // hide_run checks --why itself, after the database has been opened and migrated.
    if (command == "hide" && o.words.size() == 2) {
        Database db;
        if (!open_database(o, db) || !migrated(db, 0)) return 1;
        if (!hide_run(db, o.words[1], o.why, error)) {
            std::fprintf(stderr, "teskarn-results-server: %s\n", error.c_str());
            return 1;
        }
        std::printf("hid run %s\n", o.words[1].c_str());
        return 0;
    }
    std::fputs(kUsageText, stderr);
    return kUsage;
}
