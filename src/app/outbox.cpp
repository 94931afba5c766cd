/*
 * Sends the results history's unsent runs to the results server, one HTTP POST each, oldest first.
 * submit_settings gathers the server address and token from a settings file beside the results
 * folder, then the environment, then an explicit address, each later source overriding the
 * earlier. submit_pending reads the history and skips runs whose keys are listed in a per-server
 * acknowledgement file. It posts each remaining run's file unchanged and records each key the
 * server accepts before going on. Failures that may pass are retried with growing, jittered delays
 * until a give-up deadline or a stop; refusals and lasting failures are reported through the say
 * callback.
 */
#include "app/outbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/result_record.h"
#include "host/file_io.h"
#include "host/http_client.h"
#include "host/json.h"
#include "host/sha256.h"
#include "host/user_folders.h"
#include "results/history.h"
#include "results/history_file.h"

namespace {

constexpr double kFirstDelay = 0.5;
constexpr double kLongestDelay = 8;
// 201 means the server stored the run now, 200 that it already had it; both count as acknowledged.
constexpr int kStored = 201;
constexpr int kStoredBefore = 200;
constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kTooMany = 429;
constexpr int kServerErrors = 500;
// A wait between retries is cut into steps this long, so that a stop is seen within one.
constexpr auto kStopStep = std::chrono::milliseconds(50);

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool read_whole(const std::string& path, std::string& text) {
    // The deleter closes the file on every return path; a null handle never reaches it, since
    // unique_ptr skips the deleter for null.
    const std::unique_ptr<std::FILE, CloseFile> f(host::open_stdio(path.c_str(), "rb"));
    if (!f) return false;
    text.clear();
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f.get())) > 0;)
        text.append(block, n);
    // A read error partway through reports failure even though part of the text was already
    // appended.
    return std::ferror(f.get()) == 0;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The reason in the server's answer ({"status":..,"reason":"..."}), else its first line.
std::string reason_of(const std::string& body) {
    host::Json answer;
    host::JsonFault not_json;
    // A body that is not a JSON object with a string reason falls back to its first line, trimmed;
    // an empty body gives an empty reason.
    if (host::parse_json(body, answer, not_json) && answer.is_object()) {
        const auto reason = answer.find("reason");
        if (reason != answer.end() && reason->is_string()) return reason->get<std::string>();
    }
    return trimmed(body.substr(0, body.find('\n')));
}

std::set<std::string> read_acknowledged(const std::string& path) {
    std::set<std::string> keys;
    std::string text;
    // A missing or unreadable file reads as no acknowledged runs, so every run counts as pending.
    if (!read_whole(path, text)) return keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) keys.insert(line);
    return keys;
}

bool write_acknowledged(const std::string& path, const std::set<std::string>& keys) {
    const std::size_t slash = path.find_last_of("/\\");
    // The temporary file sits beside the target: for a/b it is a/.b.tmp. With no separator, slash
    // is npos, npos plus one wraps to 0, and the name becomes .b.tmp.
    const std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
    std::string text;
    for (const std::string& k : keys) text += k + "\n";
    std::string error;
    return write_whole_file(temp, path, text, error);
}

std::string runs_address(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes are stripped first, so an address ending in slashes gives the same endpoint
    // as one without.
    return url + "/api/runs?id=";
}

std::string run_key(const std::string& file_name) {
    // Drops as many trailing characters as kResultSuffix holds; the key is the file name without
    // that suffix.
    return file_name.substr(0, file_name.size() - std::string(results::kResultSuffix).size());
}

bool stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load();
}

// Waits `seconds` unless stopped first; false when stopped.
bool wait_unless_stopped(double seconds, const std::atomic<bool>* stop) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    while (std::chrono::steady_clock::now() < until) {
        if (stopped(stop)) return false;
        // Sleeps in steps of at most 50 ms and never past the deadline, so a stop is noticed
        // within one step.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kStopStep, until - std::chrono::steady_clock::now()));
    }
    return !stopped(stop);
}

}  // namespace

double retry_delay_seconds(int attempt, double random01) {
    double d = kFirstDelay;
    // Example: attempt 0 gives 0.5 s, attempt 3 gives 4 s, and attempt 4 and later give 8 s. The
    // jitter then adds up to half again, so attempt 2 with random01 of 0.5 waits 2.5 s.
    for (int i = 0; i < attempt && d < kLongestDelay; ++i) d *= 2;
    d = std::min(d, kLongestDelay);
    return d + d * 0.5 * random01;
}

SubmitSettings submit_settings(const std::string& url) {
    SubmitSettings s;
    const std::string results = host::results_folder();
    const std::size_t slash = results.find_last_of("/\\");
    if (slash != std::string::npos) {
        std::string text;
        // The settings file is looked for in the parent of the results folder. Lines read as key =
        // value; comment lines starting with # and lines without = are skipped, and a later line
        // wins over an earlier one.
        if (read_whole(results.substr(0, slash + 1) + kServerSettingsFile, text)) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                const std::size_t eq = line.find('=');
                if (eq == std::string::npos || trimmed(line).rfind('#', 0) == 0) continue;
                const std::string key = trimmed(line.substr(0, eq));
                const std::string value = trimmed(line.substr(eq + 1));
                if (key == "server") s.url = value;
                if (key == "token") s.token = value;
            }
        }
    }
    // Environment values override the file, and a non-empty url argument overrides both.
    if (!env(kServerVariable).empty()) s.url = env(kServerVariable);
    if (!env(kServerTokenVariable).empty()) s.token = env(kServerTokenVariable);
    if (!url.empty()) s.url = url;
    const double seconds = std::atof(env(kSubmitSecondsVariable).c_str());
    // atof gives 0 for an unset or unparsable value, which leaves the default give-up time.
    if (seconds > 0) s.give_up_seconds = seconds;
    return s;
}

std::string acknowledged_file(const std::string& history, const std::string& url) {
    // Sixteen hex digits of the address's SHA-256 give each server its own acknowledgement file in
    // the history folder, so a new server address gets every run sent again.
    const std::string digest = host::sha256_hex(url.data(), url.size()).substr(0, 16);
    const std::string prefix = !history.empty() && history.back() == host::kPathSeparator
                                   ? history
                                   : history + host::kPathSeparator;
    return prefix + ".submitted-" + digest;
}

SubmitResult submit_pending(const SubmitSettings& settings, const std::string& history,
                            const std::function<void(const std::string&)>& say,
                            const std::atomic<bool>* stop) {
    SubmitResult result;
    auto tell = [&say](const std::string& line) {
        if (say) say(line);
    };
    // A history not made yet has nothing to send.
    const results::Expected<results::History> read = results::read_history(history, false);
    if (!read) {
        result.error = results::error_text(read.error());
        return result;
    }
    const std::string ack_path = acknowledged_file(history, settings.url);
    std::set<std::string> acknowledged = read_acknowledged(ack_path);
    std::vector<const results::HistoryRun*> pending;
    // Oldest first, as they were measured.
    for (auto it = read->runs.rbegin(); it != read->runs.rend(); ++it)
        if (!acknowledged.count(run_key(it->name))) pending.push_back(&*it);
    // This counts what was due before any sending; runs skipped or left after a stop are not
    // subtracted.
    result.pending = pending.size();
    const std::vector<std::string> headers = {"Authorization: Bearer " + settings.token,
                                              "Content-Type: application/json"};
    // Seeded from random_device so that separate processes draw different jitter.
    std::mt19937_64 jitter(std::random_device{}());
    std::uniform_real_distribution<double> unit(0, 1);
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(settings.give_up_seconds));
    bool go_on = true;
    // go_on turns false on a refused token or on a failure that ends the whole submit; the stop
    // flag is also checked between runs.
    for (std::size_t i = 0; i < pending.size() && go_on && !stopped(stop); ++i) {
        const results::HistoryRun& run = *pending[i];
        const std::string key = run_key(run.name);
        std::string body;
        if (!read_whole(run.path, body)) {
            tell("cannot read " + run.path + "; it stays pending");
            // An unreadable file is skipped, not retried, and the remaining runs still go.
            continue;
        }
        for (int attempt = 0;; ++attempt) {
            const host::HttpPostResult r = host::http_post(
                runs_address(settings.url) + key, headers, body, settings.request_timeout_ms);
            if (r.answered && (r.status == kStored || r.status == kStoredBefore)) {
                acknowledged.insert(key);
                // The key goes to disk before the next run is sent, so the file names every run
                // acknowledged so far.
                if (!write_acknowledged(ack_path, acknowledged)) {
                    result.error = "cannot write " + ack_path +
                                   "; the runs sent are stored on the server and will be sent "
                                   "again, stored once";
                    return result;
                }
                // Increments stored for 201 and stored_before for 200.
                ++(r.status == kStored ? result.stored : result.stored_before);
                break;
            }
            // No answer, 429, or any status of 500 and above counts as passing and is retried; any
            // other answered status refuses this run.
            const bool passing = !r.answered || r.status == kTooMany || r.status >= kServerErrors;
            if (r.answered && !passing) {
                // The server will not take this run as it is: say why and go on with the rest;
                // a refused token refuses every run.
                tell("the server refused " + run.name + ": " + std::to_string(r.status) + " " +
                     reason_of(r.body));
                // 401 and 403 refuse the token, so the loop over runs ends; other refusals leave
                // this run pending and move on to the next.
                go_on = r.status != kUnauthorized && r.status != kForbidden;
                break;
            }
            if (!r.answered && r.lasting) {
                // The same on every try (the certificate, the address): no use waiting.
                tell("the server did not take " + run.name + " (" + r.error +
                     "); sending again cannot mend this: it and the runs after it stay pending "
                     "for the next submit");
                go_on = false;
                break;
            }
            const double wait = retry_delay_seconds(attempt, unit(jitter));
            // The retry is abandoned if its wait would end past the give-up deadline, which is set
            // once for the whole call, not per run.
            const bool past = std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(wait)) >
                              give_up;
            // A stop during the wait ends the call the same way: the run and those after it stay
            // pending.
            if (past || !wait_unless_stopped(wait, stop)) {
                tell("the server did not take " + run.name + " (" +
                     (r.answered ? std::to_string(r.status) + " " + reason_of(r.body) : r.error) +
                     "); it and the runs after it stay pending for the next submit");
                go_on = false;
                break;
            }
        }
    }
    return result;
}
