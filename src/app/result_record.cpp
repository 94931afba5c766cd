#include "app/result_record.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "host/backend.h"
#include "host/file_io.h"
#include "host/folders.h"
#include "host/sha256.h"
#include "host/system_info.h"
#include "host/user_folders.h"

namespace {

// The identity keeps this many of the digest's hex digits: enough to tell machines apart.
constexpr std::size_t kMachineDigits = 16;
// Salted, so that the identity is not the digest any other program keeps of the same id.
constexpr const char* kMachineSalt = "teskarn-bench machine ";
constexpr std::uint32_t kWriteChunk = 1u << 20;

std::string number_text(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

template <typename T>
std::string json_numbers(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out + "]";
}

const char* flag(bool b) {
    return b ? "true" : "false";
}

std::string pass_json(const ResultPass& p, std::size_t number) {
    std::string s = "{\"pass\":" + std::to_string(number) +
                    ",\"frames\":" + std::to_string(p.frames) + ",\"valid\":" + flag(p.valid) +
                    ",\"busy\":" + flag(p.busy);
    if (p.others_share >= 0) s += ",\"others_share\":" + number_text(p.others_share, 4);
    if (p.display_server_share >= 0)
        s += ",\"display_server_share\":" + number_text(p.display_server_share, 4);
    s += ",\"reasons\":[";
    for (std::size_t i = 0; i < p.reasons.size(); ++i)
        s += (i ? "," : "") + json_string(p.reasons[i]);
    s += "],\"checks\":[";
    for (std::size_t i = 0; i < p.checks.size(); ++i) {
        const ResultCheck& c = p.checks[i];
        s += std::string(i ? "," : "") + "{\"name\":" + json_string(c.name) +
             ",\"state\":" + json_string(c.state) + ",\"detail\":" + json_string(c.detail) +
             ",\"cost_ms\":" + number_text(c.cost_ms, 3) + "}";
    }
    s += "]";
    if (!p.histogram.empty()) s += ",\"histogram\":" + json_numbers(p.histogram);
    return s + "}";
}

}  // namespace

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string machine_identity() {
    const std::string id = host::system_machine_id();
    if (id.empty()) return "unknown";
    const std::string salted = kMachineSalt + id;
    const std::string digest = host::sha256_hex(salted.data(), salted.size());
    return digest.empty() ? "unknown" : digest.substr(0, kMachineDigits);
}

std::string history_folder(const std::string& option) {
    if (!option.empty()) return option;
    const char* set = std::getenv(kHistoryVariable);
    if (set != nullptr && set[0] != '\0') return set;
    return host::results_folder();
}

std::string result_json(const ResultRecord& r) {
    std::string s = "{\"format\":" + json_string(kResultFormat) +
                    ",\"format_version\":" + std::to_string(kResultFormatVersion) +
                    ",\n\"program\":" + json_string(r.program) +
                    ",\"date\":" + json_string(r.date) + ",\"label\":" + json_string(r.label) +
                    ",\"machine\":" + json_string(r.machine) +
                    ",\"pass_ms\":" + std::to_string(r.pass_ms) + ",\n\"description\":{";
    for (std::size_t i = 0; i < r.description.size(); ++i) {
        s += std::string(i ? "," : "") + json_string(r.description[i].first) + ":" +
             json_string(r.description[i].second);
    }
    s += "},\n\"histogram_edges_us\":" + json_numbers(r.histogram_edges_us) + ",\n\"passes\":[";
    for (std::size_t i = 0; i < r.passes.size(); ++i)
        s += std::string(i ? ",\n" : "\n") + pass_json(r.passes[i], i + 1);
    return s + "\n]}\n";
}

std::string result_file_name(const ResultRecord& r, std::uint64_t salt) {
    // The date's digits, so that a listing of the folder is in time order per machine.
    std::string stamp;
    for (const char c : r.date.substr(0, 19)) {
        if (c >= '0' && c <= '9') stamp += c;
        if (stamp.size() == 8 && c == 'T') stamp += 'T';
    }
    char salt_text[24];
    std::snprintf(salt_text, sizeof salt_text, "%016llx", static_cast<unsigned long long>(salt));
    std::string machine;
    for (const char c : r.machine.substr(0, 8))
        machine += (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ? c : '_';
    return stamp + "-" + machine + "-" + salt_text + kResultSuffix;
}

std::uint64_t name_salt() {
    std::random_device device;
    const std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return random ^ static_cast<std::uint64_t>(now);
}

bool write_result_file(const std::string& folder, const ResultRecord& r, std::string& path,
                       std::string& error) {
    if (!host::make_folders(folder, error)) {
        error = "cannot keep the result in " + folder + ": " + error;
        return false;
    }
    const std::string name = result_file_name(r, name_salt());
    const std::string prefix = folder.back() == host::kPathSeparator
                                   ? folder
                                   : folder + std::string(1, host::kPathSeparator);
    path = prefix + name;
    // A dot file that no reader of the history takes for a result.
    const std::string temp = prefix + "." + name + ".tmp";
    return write_whole_file(temp, path, result_json(r), error);
}

bool write_whole_file(const std::string& temp, const std::string& path, const std::string& text,
                      std::string& error) {
    const host::OpenResult opened = host::open_exclusive_write(temp.c_str());
    if (opened.status != host::OpenStatus::ok) {
        error = "cannot write " + temp;
        return false;
    }
    bool written = true;
    for (std::size_t at = 0; written && at < text.size();) {
        const std::uint32_t n = static_cast<std::uint32_t>(
            text.size() - at < kWriteChunk ? text.size() - at : kWriteChunk);
        written = host::write_file(opened.file, text.data() + at, n) == n;
        at += n;
    }
    // On the disk before it has its name: a crash never leaves a named but empty file.
    written = written && host::sync_file(opened.file);
    host::close_file(opened.file);
    if (!written || !host::rename_file(temp.c_str(), path.c_str())) {
        host::remove_file(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void keep_title_score(std::uint32_t frames, std::uint32_t pass_ms) {
    if (!host::backend().keeps_results()) return;
    const std::string folder = history_folder({});
    if (folder.empty()) return;
    ResultRecord r;
    r.program = "teskarn-bench";
    r.date = iso_local_date(std::time(nullptr));
    r.label = r.date;
    r.machine = machine_identity();
    r.pass_ms = pass_ms;
    const host::SystemFacts system = host::system_facts();
    r.description = {{"os", system.os},
                     {"kernel", system.kernel},
                     {"cpu", system.cpu},
                     {"logical_processors", std::to_string(system.logical_processors)}};
    ResultPass pass;
    pass.frames = frames;
    r.passes.push_back(pass);
    std::string path, error;
    // The score on the screen is what the user asked for; a history that cannot be written
    // does not stand in its way.
    write_result_file(folder, r, path, error);
}
