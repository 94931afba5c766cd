/*
 * Turns the body of a submitted history file into a SubmittedRun, or into a single refusal with
 * its HTTP status. The checks run from the cheapest to the costliest: the run key, the size,
 * UTF-8, a generic JSON parse for the format version and the pass count, then the full parse_run,
 * the text limits and the machine. Only after all of these pass are the hash, the date, the facts
 * and the summary figures derived. The caller sees an empty reason as acceptance.
 */
#include "submission.h"

#include <algorithm>

#include "host/json.h"
#include "host/sha256.h"
#include "results/figures.h"
#include "results/history_file.h"

namespace results_server {
namespace {

constexpr int kBadRequest = 400;
constexpr int kUnprocessable = 422;

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool valid_utf8(const std::string& text) {
    // Reading the bytes as unsigned char makes the comparisons with 0x80 and above hold whether
    // char is signed or not.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        // `low` and `high` bound only the first continuation byte; every later one must lie in
        // 0x80-0xBF.
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // After 0xE0 the next byte must be at least 0xA0, which refuses overlong forms. After
            // 0xED it must be at most 0x9F, which refuses the surrogates U+D800-U+DFFF.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            // After 0xF0 the next byte must be at least 0x90, which refuses overlong forms. After
            // 0xF4 it must be at most 0x8F, which refuses anything past U+10FFFF.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The last continuation byte sits at i+extra and must lie inside the text: a lone "\xC3"
        // gives n=1, i=0, extra=1, so it is refused.
        if (i + extra >= n) return false;
        if (s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

// A text the database can keep and a page can show: no NUL, not longer than kMaxText.
bool keepable(const std::string& text) {
    // A text of exactly kMaxText bytes is kept.
    return text.size() <= kMaxText && text.find('\0') == std::string::npos;
}

// Fields are checked in this order and the first failing one is named in `what`; each return uses
// the comma operator to set `what` and return false.
bool all_keepable(const results::Run& r, std::string& what) {
    if (!keepable(r.label)) return what = "the label", false;
    if (!keepable(r.program)) return what = "the program's name", false;
    if (!keepable(r.machine)) return what = "the machine", false;
    for (const results::Fact& f : r.description)
        if (!keepable(f.key) || !keepable(results::fact_text(f)))
            return what = "the description", false;
    for (const results::Pass& p : r.passes) {
        for (const std::string& reason : p.reasons)
            if (!keepable(reason)) return what = "a pass's reasons", false;
        for (const results::Check& c : p.checks)
            if (!keepable(c.name) || !keepable(c.state) || !keepable(c.detail))
                return what = "a pass's checks", false;
    }
    return true;
}

// The reason must not be empty, because an empty reason reads as acceptance.
SubmissionVerdict refuse(int status, std::string reason) {
    return {status, std::move(reason)};
}

}  // namespace

// Only ASCII letters, digits, '-' and '_' pass, so "lab-a_7" is a key and "a.b" is not; any byte
// of 0x80 or above fails.
bool valid_run_key(const std::string& key) {
    if (key.empty() || key.size() > kMaxRunKey) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_';
    });
}

SubmissionVerdict read_submission(const std::string& run_key, const std::string& body,
                                  SubmittedRun& run) {
    // The output is reset first, so a refused submission leaves `run` default.
    run = SubmittedRun{};
    if (!valid_run_key(run_key))
        return refuse(kBadRequest,
                      "the run id is missing or not of letters, digits, '-' and '_' (at most " +
                          std::to_string(kMaxRunKey) + ")");
    // Too large answers 413, and a body of exactly kMaxBodyBytes is still read.
    if (body.size() > kMaxBodyBytes)
        return refuse(413, "the run is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    if (!valid_utf8(body)) return refuse(kBadRequest, "the run is not UTF-8 text");
    // The one reader of a history file, whose faults say where; the version and the count of
    // passes are looked at first, to answer a newer format and an oversized run as such.
    host::Json root;
    host::JsonFault fault;
    if (!host::parse_json(body, root, fault))
        return refuse(kBadRequest, "the run is not JSON: " + fault.what);
    const host::Json* version =
        root.is_object() && root.contains("format_version") ? &root["format_version"] : nullptr;
    // Only a numeric version is looked at here; one of 1e9 or more is not answered by this check
    // and is left to parse_run.
    if (version != nullptr && version->is_number() &&
        version->get<double>() > results::kHistoryFormatVersion && version->get<double>() < 1e9)
        return refuse(kUnprocessable,
                      "the run's format version " +
                          std::to_string(static_cast<long long>(version->get<double>())) +
                          " is newer than this server's " +
                          std::to_string(results::kHistoryFormatVersion));
    // Counting the passes on the generic JSON answers an oversized run with 422 before parse_run
    // builds every pass.
    if (root.is_object() && root.contains("passes") && root["passes"].is_array() &&
        root["passes"].size() > kMaxPasses)
        return refuse(kUnprocessable, "the run has " + std::to_string(root["passes"].size()) +
                                          " passes, more than the " + std::to_string(kMaxPasses) +
                                          " a run may have");
    results::Expected<results::Run> parsed = results::parse_run(body, "the run");
    if (!parsed) return refuse(kBadRequest, results::error_text(parsed.error()));
    run.record = std::move(*parsed);
    std::string what;
    if (!all_keepable(run.record, what))
        return refuse(kBadRequest, what + " holds a NUL character or is longer than " +
                                       std::to_string(kMaxText) + " bytes");
    if (run.record.machine.empty())
        return refuse(kBadRequest, "the run does not say which machine measured it");
    run.run_key = run_key;
    run.body_sha256 = host::sha256_hex(body.data(), body.size());
    // parse_run refuses a run without its version.
    run.format_version = static_cast<int>(version->get<double>());
    results::iso_date_seconds(run.record.date, run.machine_seconds);
    run.processor = results::fact_value(run.record, "cpu");
    run.system = results::fact_value(run.record, "os");
    // The valid count, mean, standard deviation and median all come from the same counted passes
    // of figures_of.
    const results::Figures f = results::figures_of(run.record);
    run.valid_passes = f.counted.size();
    // Busy among all passes, counted or not, as the runs stored before were.
    run.busy_passes = static_cast<std::size_t>(
        std::count_if(run.record.passes.begin(), run.record.passes.end(),
                      [](const results::Pass& p) { return p.busy == results::Checked::yes; }));
    run.mean_valid = f.spread.mean;
    run.stdev_valid = f.spread.stdev;
    run.median_valid = results::median_of(f.counted);
    // The default verdict has status 200 and an empty reason, so accepted() holds.
    return {};
}

}  // namespace results_server
