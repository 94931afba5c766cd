/*
 * Reads and writes the history's JSON form of a run. parse_run() parses the bytes and checks the
 * format name and version. It then reads the top-level members, the description and the passes
 * through take(), read_pass() and read_check(), each stopping at the first fault and naming its
 * path, such as "passes[2].checks[1].name", with 1-based numbers. run_json() writes the same run
 * back, using pass_json() for each pass and splicing texts so that every pass sits on one line.
 * iso_date_seconds() turns the date into UTC seconds, both for checking and for sorting.
 */
#include "results/history_file.h"

#include <cstdio>

#include <utility>

#include "host/json.h"
#include "results/json_values.h"
#include "results/machine_facts.h"

namespace results {

namespace jv = json_values;
using host::Json;

namespace {

// Version 1 kept others_share as a fraction of 1.
constexpr int kFractionShareVersion = 1;
// Scales a version 1 fraction to percent, and is the upper bound of a share in later versions.
constexpr double kPercent = 100;

// The line of byte `byte` (1-based) of `text`; a fault past the last line's end (text cut short)
// is on that line.
std::size_t line_of_byte(std::string_view text, std::size_t byte) {
    // A byte past the last non-blank character is moved onto it, so a fault after trailing blank
    // lines is reported on the last line of content. Example: for "{\n\"a\":1\n\n" with fault byte
    // 10, the last non-blank index is 6, the byte becomes 7 and the line is 2.
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (last != std::string_view::npos && byte > last + 1) byte = last + 1;
    std::size_t line = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// Carries the file name so that every fault it makes names the file.
struct Reader {
    std::string file;
    LoadError fault(const std::string& field, const std::string& message) const {
        LoadError e;
        e.file = file;
        e.field = field;
        e.message = message;
        return e;
    }
};

// Reads member `key` of `object` with `read` when present; a fault when it is present but
// wrong, or absent and `required`.
template <typename T, typename Read>
bool take(const Json& object, const char* key, const std::string& path, bool required, T& out,
          Read read, const Reader& r, LoadError& error) {
    // The fault's field is the prefix plus the key, e.g. "passes[1]." + "frames".
    const Json* v = jv::member(object, key);
    if (v == nullptr) {
        // An absent optional member leaves `out` untouched, so the caller's default stands.
        if (!required) return true;
        error = r.fault(path + key, "is missing");
        return false;
    }
    // Each read function returns an empty string on success and the reason otherwise.
    const std::string why = read(*v, out);
    if (why.empty()) return true;
    error = r.fault(path + key, why);
    return false;
}

bool read_check(const Json& v, const std::string& path, const Reader& r, Check& c,
                LoadError& error) {
    if (!v.is_object()) {
        error = r.fault(path, "is not an object");
        return false;
    }
    const std::string at = path + ".";
    // The && chain stops at the first failing member, leaving `error` holding that member's fault.
    return take(v, "name", at, true, c.name, jv::text, r, error) &&
           take(v, "state", at, true, c.state, jv::text, r, error) &&
           take(v, "detail", at, false, c.detail, jv::text, r, error) &&
           take(v, "cost_ms", at, false, c.cost_ms, jv::number, r, error);
}

bool read_pass(const Json& v, const std::string& path, int version, const Reader& r, Pass& p,
               LoadError& error) {
    if (!v.is_object()) {
        error = r.fault(path, "is not an object");
        return false;
    }
    const std::string at = path + ".";
    if (!take(v, "frames", at, true, p.frames, jv::u32, r, error) ||
        !take(v, "valid", at, true, p.valid, jv::checked, r, error) ||
        !take(v, "busy", at, true, p.busy, jv::checked, r, error) ||
        !take(v, "histogram", at, false, p.histogram, jv::counts, r, error))
        return false;
    // Shares are optional: an absent or null share keeps the pass's own value. Version 1 files
    // hold 0 to 1 and are scaled, so 0.25 becomes 25; later versions are bounded at 100.
    for (const auto& [key, percent] :
         {std::pair{"others_share", &p.others_percent},
          std::pair{"display_server_share", &p.display_server_percent}}) {
        const Json* share = jv::member(v, key);
        if (share == nullptr || share->is_null()) continue;
        const std::string why = jv::number(*share, *percent);
        // The range is tested before scaling, so it applies to the value as stored in the file.
        const double top = version <= kFractionShareVersion ? 1 : kPercent;
        if (!why.empty() || *percent < 0 || *percent > top) {
            error = r.fault(at + key,
                            why.empty() ? "is outside 0 to " + std::to_string(int(top)) : why);
            return false;
        }
        if (version <= kFractionShareVersion) *percent *= kPercent;
    }
    if (const Json* reasons = jv::member(v, "reasons")) {
        if (!reasons->is_array()) {
            error = r.fault(at + "reasons", "is not a list");
            return false;
        }
        for (std::size_t i = 0; i < reasons->size(); ++i) {
            std::string reason;
            const std::string why = jv::text((*reasons)[i], reason);
            if (!why.empty()) {
                // List positions in fault paths count from 1.
                error = r.fault(at + "reasons[" + std::to_string(i + 1) + "]", why);
                return false;
            }
            p.reasons.push_back(std::move(reason));
        }
    }
    if (const Json* checks = jv::member(v, "checks")) {
        if (!checks->is_array()) {
            error = r.fault(at + "checks", "is not a list");
            return false;
        }
        for (std::size_t i = 0; i < checks->size(); ++i) {
            Check c;
            if (!read_check((*checks)[i], at + "checks[" + std::to_string(i + 1) + "]", r, c,
                            error))
                return false;
            p.checks.push_back(std::move(c));
        }
    }
    return true;
}

bool read_description(const Json& d, const Reader& r, Run& run, LoadError& error) {
    if (!d.is_object()) {
        error = r.fault("description", "is not an object");
        return false;
    }
    // Every description value must be text; facts are kept in the order that items() yields them.
    for (const auto& [key, value] : d.items()) {
        std::string text;
        const std::string why = jv::text(value, text);
        if (!why.empty()) {
            error = r.fault("description." + key, why);
            return false;
        }
        run.description.push_back({key, {text}});
    }
    return true;
}

Json checked_json(Checked c) {
    // not_checked becomes JSON null, while yes and no become true and false, which is how checked
    // values are written to the file.
    if (c == Checked::not_checked) return nullptr;
    return c == Checked::yes;
}

Json pass_json(const Pass& p, std::size_t number) {
    Json o = Json::object();
    o["pass"] = number;
    o["frames"] = p.frames;
    o["valid"] = checked_json(p.valid);
    o["busy"] = checked_json(p.busy);
    // Only a non-negative percent is written; otherwise the member is left out, and parsing leaves
    // the pass's own value.
    if (p.others_percent >= 0) o["others_share"] = p.others_percent;
    if (p.display_server_percent >= 0) o["display_server_share"] = p.display_server_percent;
    o["reasons"] = p.reasons;
    Json checks = Json::array();
    for (const Check& c : p.checks)
        checks.push_back(
            {{"name", c.name}, {"state", c.state}, {"detail", c.detail}, {"cost_ms", c.cost_ms}});
    o["checks"] = std::move(checks);
    // An empty histogram is left out; parsing treats it as an optional member.
    if (!p.histogram.empty()) o["histogram"] = p.histogram;
    return o;
}

}  // namespace

Expected<Run> parse_run(std::string_view bytes, std::string_view source_name) {
    const Reader r{std::string(source_name)};
    Json root;
    host::JsonFault fault;
    if (!host::parse_json(bytes, root, fault)) {
        LoadError e = r.fault("", "not JSON: " + fault.what);
        // The line is 0 when the parser reports no byte position.
        e.line = fault.byte > 0 ? line_of_byte(bytes, fault.byte) : 0;
        return e;
    }
    if (!root.is_object()) return r.fault("", "not a result of teskarn-bench: not a JSON object");
    std::string format;
    const Json* f = jv::member(root, "format");
    // The format name is checked before the version, so an unrelated JSON file is reported as not
    // a result rather than as having a bad version.
    if (f == nullptr || !jv::text(*f, format).empty() || format != kHistoryFormat)
        return r.fault("format", "not a result of teskarn-bench");
    LoadError error;
    std::uint64_t version = 0;
    // Versions from 1 to 1000000 parse here; anything above this program's version is refused just
    // below.
    if (!take(
            root, "format_version", "", true, version,
            [](const Json& v, std::uint64_t& out) { return jv::whole(v, 1, 1000000, out); }, r,
            error))
        return error;
    if (version > static_cast<std::uint64_t>(kHistoryFormatVersion))
        return r.fault("format_version", "version " + std::to_string(version) +
                                             " is newer than this program's " +
                                             std::to_string(kHistoryFormatVersion));
    Run run;
    run.form = Form::history;
    long long seconds = 0;
    if (!take(root, "date", "", true, run.date, jv::text, r, error)) return error;
    // The date must convert to seconds, although only its text is kept in run.date.
    if (!iso_date_seconds(run.date, seconds))
        return r.fault("date", "'" + run.date + "' is not ISO 8601 with an offset");
    if (!take(root, "label", "", true, run.label, jv::text, r, error) ||
        !take(root, "machine", "", true, run.machine, jv::text, r, error) ||
        !take(root, "program", "", false, run.program, jv::text, r, error) ||
        !take(root, "histogram_edges_us", "", false, run.histogram_edges_us, jv::counts, r, error))
        return error;
    std::uint64_t pass_ms = 0;
    // pass_ms must be at least 1 and fit in 32 bits, so the cast below cannot truncate.
    if (!take(
            root, "pass_ms", "", true, pass_ms,
            [](const Json& v, std::uint64_t& out) { return jv::whole(v, 1, 0xffffffffu, out); }, r,
            error))
        return error;
    run.pass_ms = static_cast<std::uint32_t>(pass_ms);
    const Json* description = jv::member(root, "description");
    if (description == nullptr) return r.fault("description", "is missing");
    if (!read_description(*description, r, run, error)) return error;
    const Json* passes = jv::member(root, "passes");
    // An empty list of passes is refused, as is a missing one.
    if (passes == nullptr || !passes->is_array() || passes->empty())
        return r.fault("passes", passes == nullptr ? "is missing" : "is not a list of passes");
    for (std::size_t i = 0; i < passes->size(); ++i) {
        Pass p;
        if (!read_pass((*passes)[i], "passes[" + std::to_string(i + 1) + "]",
                       static_cast<int>(version), r, p, error))
            return error;
        run.passes.push_back(std::move(p));
    }
    // Called after the description and every pass are read, so it sees the whole run.
    mark_unrecorded_machine_facts(run);
    return run;
}

std::string run_json(const Run& run) {
    Json head = Json::object();
    head["format"] = kHistoryFormat;
    head["format_version"] = kHistoryFormatVersion;
    Json about = Json::object();
    about["program"] = run.program;
    about["date"] = run.date;
    about["label"] = run.label;
    about["machine"] = run.machine;
    about["pass_ms"] = run.pass_ms;
    Json description = Json::object();
    for (const Fact& f : run.description) description[f.key] = fact_text(f);
    // Built piece by piece so that the file keeps a pass a line, as people read it.
    std::string head_text = host::json_text(head);
    std::string about_text = host::json_text(about);
    // Relies on json_text giving "{...}": dropping head's closing brace and about's braces merges
    // both into one object. The description, the histogram edges and the passes are appended after
    // them.
    std::string s = head_text.substr(0, head_text.size() - 1) + ",\n" +
                    about_text.substr(1, about_text.size() - 2) +
                    ",\n\"description\":" + host::json_text(description) +
                    ",\n\"histogram_edges_us\":" + host::json_text(Json(run.histogram_edges_us)) +
                    ",\n\"passes\":[";
    for (std::size_t i = 0; i < run.passes.size(); ++i)
        s += std::string(i ? ",\n" : "\n") + host::json_text(pass_json(run.passes[i], i + 1));
    return s + "\n]}\n";
}

bool iso_date_seconds(const std::string& date, long long& seconds) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
    // Requires exactly "YYYY-MM-DDTHH:MM:SS" (19 characters, checked by %n), followed by a zone.
    // This refuses short fields such as "2026-1-5". A seconds value of 60 admits a leap second.
    if (date.size() < 20 ||
        std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s,
                    &consumed) != 6 ||
        consumed != 19 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return false;
    long long offset = 0;
    const std::string zone = date.substr(19);
    if (zone != "Z") {
        int oh = 0, om = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
            std::sscanf(zone.c_str() + 1, "%2d:%2d", &oh, &om) != 2 || oh > 23 || om > 59)
            return false;
        // Subtracting the offset gives UTC: "+01:00" is 3600, so 05:30+01:00 becomes 04:30 UTC.
        offset = (zone[0] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
    }
    // Days since 1970 of the civil date.
    const long long yy = y - (mo <= 2);
    // 400-year eras of 146097 days; subtracting 399 makes the division round down for negative
    // years.
    const long long era = (yy >= 0 ? yy : yy - 399) / 400;
    const long long yoe = yy - era * 400;
    // Day of the year from March 1: March gives 0 and January (month index 10) gives (1530 + 2) /
    // 5 = 306.
    const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 gives yy 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    const long long days = era * 146097 + doe - 719468;
    seconds = days * 86400 + h * 3600LL + mi * 60LL + s - offset;
    return true;
}

}  // namespace results
