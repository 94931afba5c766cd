#include "app/result_record.h"

#include "app/background_submit.h"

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
#include "results/figures.h"
#include "results/history.h"
#include "results/history_file.h"
#include "results/machine_facts.h"

namespace {

// The identity keeps this many of the digest's hex digits: enough to tell machines apart.
constexpr std::size_t kMachineDigits = 16;
// Salted, so that the identity is not the digest any other program keeps of the same id.
constexpr const char* kMachineSalt = "teskarn-bench machine ";
constexpr std::uint32_t kWriteChunk = 1u << 20;

}  // namespace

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

std::string result_file_name(const results::Run& r, std::uint64_t salt) {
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
    return stamp + "-" + machine + "-" + salt_text + results::kResultSuffix;
}

std::uint64_t name_salt() {
    std::random_device device;
    const std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return random ^ static_cast<std::uint64_t>(now);
}

bool write_result_file(const std::string& folder, const results::Run& r, std::string& path,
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
    return write_whole_file(temp, path, results::run_json(r), error);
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

void keep_title_score(std::uint32_t frames, std::uint32_t pass_ms, double others_share) {
    if (!host::backend().keeps_results()) return;
    const std::string folder = history_folder({});
    if (folder.empty()) return;
    results::Run r;
    r.program = "teskarn-bench";
    r.date = iso_local_date(std::time(nullptr));
    r.label = r.date;
    r.machine = machine_identity();
    r.pass_ms = pass_ms;
    const host::SystemFacts system = host::system_facts();
    r.description = {{"os", {system.os}},
                     {"kernel", {system.kernel}},
                     {"cpu", {system.cpu}},
                     {"logical_processors", {std::to_string(system.logical_processors)}}};
    for (results::Fact& f : results::machine_description(host::machine_facts()))
        r.description.push_back(std::move(f));
    results::Pass pass;
    pass.frames = frames;
    // The scene checks nothing of what the scorer checks (window, clock, redraw); the others'
    // share of the processors it can take around the pass.
    pass.valid = results::Checked::not_checked;
    if (others_share < 0) {
        pass.busy = results::Checked::not_checked;
    } else {
        pass.others_percent = 100 * others_share;
        pass.busy = pass.others_percent > results::kBusyPercent ? results::Checked::yes
                                                                : results::Checked::no;
    }
    r.passes.push_back(pass);
    std::string path, error;
    // The score on the screen is what the user asked for; a history that cannot be written
    // does not stand in its way.
    if (!write_result_file(folder, r, path, error)) return;
    // To the lab's results server, when there is one, with the runs still pending before it.
    submit_in_background(folder);
}
