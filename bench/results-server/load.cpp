// results-server-load: many machines submitting at once to a results server of its own (a
// private PostgreSQL cluster and the server on 127.0.0.1), while a reader times the pages.
// Bounded: --clients (default 100) for --seconds (default 60), loopback only. At the end every
// acknowledged run must be in the database exactly once; prints runs per second and each page's
// median and 99th-percentile time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "database.h"
#include "teskarn-results-server/server_fixture.h"
#include "tokens.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace server_test;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes the vector by value so sorting leaves the caller's copy alone; the index rounds p * (n -
// 1) to the nearest, e.g. n = 101, p = 0.99 gives 99.5, truncated to index 99.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

std::string machine_digest(int i) {
    char text[65];
    // i + 1 in hexadecimal, zero-padded to 64 digits; 64 digits plus the terminator fill the
    // 65-byte buffer.
    std::snprintf(text, sizeof text, "%064x", i + 1);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100;
    int seconds = 60;
    // Options come as flag-value pairs, and other flags are ignored; values are clamped, so
    // --clients 0 and a non-number (atoi gives 0) both become 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--clients"))
            clients = std::clamp(std::atoi(argv[i + 1]), 1, 500);
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::clamp(std::atoi(argv[i + 1]), 1, 600);
    }
    PrivateCluster cluster;
    std::string error;
    if (!cluster.create(error)) {
        std::fprintf(stderr, "results-server-load: %s\n", error.c_str());
        return 1;
    }
    // The migrate command must succeed before any token is written to the database.
    const test_support::ProgramOutput migrated = server_command(cluster.conninfo(), {"migrate"});
    if (migrated.status != 0) {
        std::fprintf(stderr, "results-server-load: %s\n", migrated.err.c_str());
        return 1;
    }
    // One submit token per client, indexed by client number, so each thread posts as its own
    // machine.
    std::vector<std::string> tokens(clients);
    {
        results_server::Database db;
        if (!db.connect(cluster.conninfo(), error)) return 1;
        for (int i = 0; i < clients; ++i)
            if (!results_server::add_token(db, results_server::TokenKind::submit,
                                           "machine-" + std::to_string(i), "load", tokens[i],
                                           error)) {
                std::fprintf(stderr, "results-server-load: %s\n", error.c_str());
                return 1;
            }
    }
    ServerProcess server;
    if (!server.start(cluster.conninfo(),
                      {"--rate", "0", "--threads", "8", "--connections-per-address", "1000"},
                      error)) {
        std::fprintf(stderr, "results-server-load: %s\n", error.c_str());
        return 1;
    }
    const int port = server.port();
    std::printf("results-server-load: %d clients for %d s on 127.0.0.1:%d\n", clients, seconds,
                port);
    std::fflush(stdout);

    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    // The counters are atomic because every client thread updates them; keys and submit_ms share
    // keys_mutex.
    std::atomic<long> acknowledged{0}, refused{0}, unanswered{0};
    std::mutex keys_mutex;
    std::vector<std::string> keys;
    std::vector<double> submit_ms;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // The seed comes from the client number, so clients differ from one another but each
            // repeats between program runs.
            std::mt19937_64 random(static_cast<std::uint64_t>(c) * 7919 + 1);
            const std::string machine = machine_digest(c);
            std::vector<double> times;
            for (int n = 0; Clock::now() < deadline; ++n) {
                char date[40], key[80];
                // The timestamp fields come from the run number n: n = 61 gives month 1, day 2,
                // hour 1, minute 1.
                std::snprintf(date, sizeof date, "2026-%02d-%02dT%02d:%02d:00Z", 1 + n / 1000 % 12,
                              1 + n / 40 % 28, n / 60 % 24, n % 60);
                // The client number and n already make each key unique across threads; the random
                // part is added to them.
                std::snprintf(key, sizeof key, "load-%03d-%08d-%016llx", c, n,
                              static_cast<unsigned long long>(random()));
                std::vector<std::uint32_t> counts;
                for (int p = 0; p < 5; ++p)
                    counts.push_back(static_cast<std::uint32_t>(900 + c + random() % 20));
                const std::string body =
                    result_json(sample_run(machine, date, "load run " + std::to_string(n), counts));
                const auto start = Clock::now();
                const HttpAnswer a =
                    http(port, "POST", std::string("/api/runs?id=") + key, body, tokens[c]);
                // Every attempt is timed, whatever its answer.
                times.push_back(ms_since(start));
                // Only 201 counts as acknowledged and has its key recorded; status 0 is counted
                // apart from the other refusals.
                if (a.status == 201) {
                    ++acknowledged;
                    std::lock_guard<std::mutex> lock(keys_mutex);
                    keys.push_back(key);
                } else if (a.status == 0) {
                    ++unanswered;
                } else {
                    ++refused;
                }
            }
            // Each thread adds its times once, after its loop, so the lock is not taken for every
            // submission.
            std::lock_guard<std::mutex> lock(keys_mutex);
            submit_ms.insert(submit_ms.end(), times.begin(), times.end());
        });
    }
    // One reader timing the pages while the machines submit.
    std::map<std::string, std::vector<double>> page_ms;
    std::thread reader([&] {
        std::mt19937 random(1);
        while (Clock::now() < deadline) {
            std::string run;
            {
                std::lock_guard<std::mutex> lock(keys_mutex);
                if (!keys.empty()) run = keys[random() % keys.size()];
            }
            const std::vector<std::pair<std::string, std::string>> pages = {
                {"machines", "/"},
                {"machine", "/machines/machine-" + std::to_string(random() % clients)},
                {"run", "/runs/" + run},
                {"search", "/search?processor=Test+CPU+3000"},
                {"compare", "/compare?run=" + run + "&run=" + run}};
            for (const auto& [name, path] : pages) {
                // The run and compare pages need an acknowledged key, so they are skipped until
                // one exists.
                if (run.empty() && (name == "run" || name == "compare")) continue;
                const auto start = Clock::now();
                const HttpAnswer a = http(port, "GET", path);
                // Only 200 answers are timed; failed loads are left out of the figures.
                if (a.status == 200) page_ms[name].push_back(ms_since(start));
            }
        }
    });
    for (std::thread& t : threads) t.join();
    reader.join();

    // Read after all threads are joined, so no submission is still in flight.
    const std::string stored = query_value(cluster.conninfo(), "SELECT count(*) FROM runs");
    const std::string distinct =
        query_value(cluster.conninfo(), "SELECT count(DISTINCT run_key) FROM runs");
    std::printf("acknowledged %ld runs, %ld refused, %ld unanswered; stored %s (%s distinct)\n",
                acknowledged.load(), refused.load(), unanswered.load(), stored.c_str(),
                distinct.c_str());
    std::printf("submissions: %.1f runs/s; median %.1f ms, p99 %.1f ms\n",
                static_cast<double>(acknowledged.load()) / seconds, percentile(submit_ms, 0.5),
                percentile(submit_ms, 0.99));
    for (const auto& [name, times] : page_ms)
        std::printf("page %-9s %5zu loads: median %.1f ms, p99 %.1f ms\n", name.c_str(),
                    times.size(), percentile(times, 0.5), percentile(times, 0.99));
    // Both checks hold only when no acknowledged run was lost and none was stored twice.
    const bool exact = stored == std::to_string(acknowledged.load()) && stored == distinct;
    std::printf(exact ? "every acknowledged run is stored exactly once\n"
                      : "MISMATCH: the stored runs are not the acknowledged ones\n");
    return exact ? 0 : 1;
}
