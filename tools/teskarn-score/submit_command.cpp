#include "submit_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/result_record.h"
#include "host/file_io.h"
#include "host/http_client.h"
#include "host/sha256.h"
#include "host/user_folders.h"
#include "host/json.h"
#include "results/history.h"
#include "score_console.h"
#include "text_file.h"

namespace {

constexpr double kFirstDelay = 0.5;
constexpr double kLongestDelay = 8;
constexpr std::uint32_t kRequestTimeoutMs = 30000;
constexpr int kStored = 201;
constexpr int kStoredBefore = 200;
constexpr int kTooMany = 429;
constexpr int kServerErrors = 500;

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
    if (host::parse_json(body, answer, not_json) && answer.is_object()) {
        const auto reason = answer.find("reason");
        if (reason != answer.end() && reason->is_string()) return reason->get<std::string>();
    }
    return trimmed(body.substr(0, body.find('\n')));
}

std::set<std::string> read_acknowledged(const std::string& path) {
    std::set<std::string> keys;
    std::string text;
    if (!read_text_file(path, text)) return keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) keys.insert(line);
    return keys;
}

bool write_acknowledged(const std::string& path, const std::set<std::string>& keys) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
    std::string text;
    for (const std::string& k : keys) text += k + "\n";
    std::string error;
    return write_whole_file(temp, path, text, error);
}

std::string runs_address(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/api/runs?id=";
}

}  // namespace

double retry_delay_seconds(int attempt, double random01) {
    double d = kFirstDelay;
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
        if (read_text_file(results.substr(0, slash + 1) + "server.conf", text)) {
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
    if (!env(kServerVariable).empty()) s.url = env(kServerVariable);
    if (!env(kServerTokenVariable).empty()) s.token = env(kServerTokenVariable);
    if (!url.empty()) s.url = url;
    const double seconds = std::atof(env(kSubmitSecondsVariable).c_str());
    if (seconds > 0) s.give_up_seconds = seconds;
    return s;
}

std::string acknowledged_file(const std::string& history, const std::string& url) {
    const std::string digest = host::sha256_hex(url.data(), url.size()).substr(0, 16);
    const std::string prefix = !history.empty() && history.back() == host::kPathSeparator
                                   ? history
                                   : history + host::kPathSeparator;
    return prefix + ".submitted-" + digest;
}

int submit_command(const std::string& url_option, const std::string& history) {
    const SubmitSettings settings = submit_settings(url_option);
    if (settings.url.empty())
        return fail("--submit needs the server's address: --submit URL, or TESKARN_SERVER");
    if (settings.token.empty())
        return fail("--submit needs the machine's token in TESKARN_SERVER_TOKEN or server.conf");
    // A history not made yet has nothing to send.
    const results::Expected<results::History> read = results::read_history(history, false);
    if (!read) return fail(results::error_text(read.error()));
    const std::vector<results::HistoryRun>& runs = read->runs;
    const std::string ack_path = acknowledged_file(history, settings.url);
    std::set<std::string> acknowledged = read_acknowledged(ack_path);
    std::vector<const results::HistoryRun*> pending;
    // Oldest first, as they were measured.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const std::string key =
            it->name.substr(0, it->name.size() - std::string(results::kResultSuffix).size());
        if (!acknowledged.count(key)) pending.push_back(&*it);
    }
    const std::vector<std::string> headers = {"Authorization: Bearer " + settings.token,
                                              "Content-Type: application/json"};
    std::mt19937_64 jitter(std::random_device{}());
    std::uniform_real_distribution<double> unit(0, 1);
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(settings.give_up_seconds);
    std::size_t stored = 0, before = 0;
    bool stop = false;
    for (std::size_t i = 0; i < pending.size() && !stop; ++i) {
        const results::HistoryRun& run = *pending[i];
        const std::string key =
            run.name.substr(0, run.name.size() - std::string(results::kResultSuffix).size());
        std::string body;
        if (!read_text_file(run.path, body)) {
            print_line("cannot read " + run.path + "; it stays pending");
            continue;
        }
        for (int attempt = 0;; ++attempt) {
            const host::HttpPostResult r =
                host::http_post(runs_address(settings.url) + key, headers, body, kRequestTimeoutMs);
            if (r.answered && (r.status == kStored || r.status == kStoredBefore)) {
                acknowledged.insert(key);
                if (!write_acknowledged(ack_path, acknowledged))
                    return fail("cannot write " + ack_path +
                                "; the runs sent are stored on the "
                                "server and will be sent again, stored once");
                ++(r.status == kStored ? stored : before);
                break;
            }
            const bool passing = !r.answered || r.status == kTooMany || r.status >= kServerErrors;
            if (r.answered && !passing) {
                // The server will not take this run as it is: say why and go on with the rest;
                // a refused token refuses every run.
                print_line("the server refused " + run.name + ": " + std::to_string(r.status) +
                           " " + reason_of(r.body));
                stop = r.status == 401 || r.status == 403;
                break;
            }
            const double wait = retry_delay_seconds(attempt, unit(jitter));
            if (std::chrono::steady_clock::now() + std::chrono::duration<double>(wait) > give_up) {
                print_line(
                    "the server did not take " + run.name + " (" +
                    (r.answered ? std::to_string(r.status) + " " + reason_of(r.body) : r.error) +
                    "); it and the runs after it stay pending for the next --submit");
                stop = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    const std::size_t left = pending.size() - stored - before;
    print_line("sent " + std::to_string(stored + before) + " of " + std::to_string(pending.size()) +
               " pending runs (" + std::to_string(before) + " stored before); " +
               std::to_string(left) + " pending");
    flush_output();
    return left == 0 ? 0 : 1;
}
