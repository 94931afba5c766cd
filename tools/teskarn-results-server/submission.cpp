#include "submission.h"

#include <algorithm>

#include "host/sha256.h"
#include "json_reader.h"
#include "run_history.h"

namespace results_server {
namespace {

constexpr int kBadRequest = 400;
constexpr int kUnprocessable = 422;

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool valid_utf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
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
    return text.size() <= kMaxText && text.find('\0') == std::string::npos;
}

bool all_keepable(const ResultRecord& r, std::string& what) {
    if (!keepable(r.label)) return what = "the label", false;
    if (!keepable(r.program)) return what = "the program's name", false;
    if (!keepable(r.machine)) return what = "the machine", false;
    for (const auto& [key, value] : r.description)
        if (!keepable(key) || !keepable(value)) return what = "the description", false;
    for (const ResultPass& p : r.passes) {
        for (const std::string& reason : p.reasons)
            if (!keepable(reason)) return what = "a pass's reasons", false;
        for (const ResultCheck& c : p.checks)
            if (!keepable(c.name) || !keepable(c.state) || !keepable(c.detail))
                return what = "a pass's checks", false;
    }
    return true;
}

std::string described(const ResultRecord& r, const char* key) {
    for (const auto& [k, v] : r.description)
        if (k == key) return v;
    return {};
}

SubmissionVerdict refuse(int status, std::string reason) {
    return {status, std::move(reason)};
}

}  // namespace

bool valid_run_key(const std::string& key) {
    if (key.empty() || key.size() > kMaxRunKey) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-' || c == '_';
    });
}

SubmissionVerdict read_submission(const std::string& run_key, const std::string& body,
                                  SubmittedRun& run) {
    run = SubmittedRun{};
    if (!valid_run_key(run_key))
        return refuse(kBadRequest,
                      "the run id is missing or not of letters, digits, '-' and '_' (at most " +
                          std::to_string(kMaxRunKey) + ")");
    if (body.size() > kMaxBodyBytes)
        return refuse(413, "the run is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    if (!valid_utf8(body)) return refuse(kBadRequest, "the run is not UTF-8 text");
    JsonValue root;
    std::string why;
    if (!parse_json(body, root, why)) return refuse(kBadRequest, "the run is not JSON: " + why);
    const JsonValue* version = root.find("format_version");
    if (version != nullptr && version->is(JsonValue::Kind::number) &&
        version->number > kResultFormatVersion && version->number < 1e9)
        return refuse(kUnprocessable, "the run's format version " +
                                          std::to_string(static_cast<long long>(version->number)) +
                                          " is newer than this server's " +
                                          std::to_string(kResultFormatVersion));
    if (const JsonValue* passes = root.find("passes"); passes != nullptr &&
                                                       passes->is(JsonValue::Kind::array) &&
                                                       passes->items.size() > kMaxPasses)
        return refuse(kUnprocessable, "the run has " + std::to_string(passes->items.size()) +
                                          " passes, more than the " + std::to_string(kMaxPasses) +
                                          " a run may have");
    if (!parse_result_record(body, "the run", run.record, why)) return refuse(kBadRequest, why);
    std::string what;
    if (!all_keepable(run.record, what))
        return refuse(kBadRequest, what + " holds a NUL character or is longer than " +
                                       std::to_string(kMaxText) + " bytes");
    if (run.record.machine.empty())
        return refuse(kBadRequest, "the run does not say which machine measured it");
    run.run_key = run_key;
    run.body_sha256 = host::sha256_hex(body.data(), body.size());
    run.format_version = static_cast<int>(version->number);
    iso_date_seconds(run.record.date, run.machine_seconds);
    run.processor = described(run.record, "cpu");
    run.system = described(run.record, "os");
    const RunFigures f = run_figures(run.record);
    run.valid_passes = f.valid_counts.size();
    run.busy_passes = f.busy;
    run.mean_valid = f.spread.mean;
    run.stdev_valid = f.spread.stdev;
    if (!f.valid_counts.empty()) {
        std::vector<std::uint32_t> sorted = f.valid_counts;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t mid = sorted.size() / 2;
        run.median_valid = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
    }
    return {};
}

}  // namespace results_server
