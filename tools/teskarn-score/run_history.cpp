/*
 * Reads and writes the scorer's result records. run_record and result_pass build a ResultRecord
 * from a measured run. parse_result_record checks the JSON of a result file field by field and
 * fills a ResultRecord from it. read_history walks a folder, parses each result file in it and
 * sorts the runs newest first. iso_date_seconds turns a record's date into UTC seconds: a bad date
 * makes the record fail, and the seconds are the sort key. run_figures reduces a record to the
 * counts of its valid passes and their spread, and history_lines turns those figures into a
 * fixed-width listing.
 */
#include "run_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/file_io.h"
#include "host/folders.h"
#include "host/user_folders.h"
#include "json_reader.h"
#include "text_file.h"

namespace {

// Files bigger than this are not results of ours (a run of 1000 passes is under 1 MiB).
constexpr std::int64_t kMaxResultBytes = 16 << 20;
// The listing shows this many digits of the machine identity.
constexpr std::size_t kShownMachineDigits = 12;

// Any value other than passed or failed falls out of the switch and reads "not run". This includes
// not_run.
const char* state_text(CheckState s) {
    switch (s) {
        case CheckState::passed:
            return "passed";
        case CheckState::failed:
            return "failed";
        case CheckState::not_run:
            break;
    }
    return "not run";
}

// True only for a JSON number that is whole and lies within [low, high], both ends included. A
// value of 3.5, a string or a missing member (null) gives false and leaves out untouched.
bool whole_number(const JsonValue* v, double low, double high, double& out) {
    if (v == nullptr || !v->is(JsonValue::Kind::number) || v->number < low || v->number > high ||
        std::floor(v->number) != v->number)
        return false;
    out = v->number;
    return true;
}

// Copies a JSON string into out. Anything else, a missing member included, gives false and leaves
// out as it was, so callers can treat optional text by ignoring the result.
bool text_of(const JsonValue* v, std::string& out) {
    if (v == nullptr || !v->is(JsonValue::Kind::string)) return false;
    out = v->text;
    return true;
}

// out is cleared before reading. One element that is not a whole number from 0 to the largest
// 32-bit unsigned value fails the whole list and leaves out partly filled. An empty array succeeds
// with an empty list.
bool counts_of(const JsonValue* v, std::vector<std::uint32_t>& out) {
    if (v == nullptr || !v->is(JsonValue::Kind::array)) return false;
    out.clear();
    for (const JsonValue& item : v->items) {
        double n = 0;
        if (!whole_number(&item, 0, 4294967295.0, n)) return false;
        out.push_back(static_cast<std::uint32_t>(n));
    }
    return true;
}

// frames, valid and busy are required; if one is missing, the pass fails with a reason in why. The
// shares, reasons and checks are optional and are kept only in the expected kinds: a reason that
// is not text is dropped without error. A histogram may be absent, but if present it must be a
// list of counts.
bool pass_of(const JsonValue& v, ResultPass& p, std::string& why) {
    double frames = 0;
    if (!whole_number(v.find("frames"), 0, 4294967295.0, frames)) {
        why = "no frame count";
        return false;
    }
    p.frames = static_cast<std::uint32_t>(frames);
    const JsonValue* valid = v.find("valid");
    const JsonValue* busy = v.find("busy");
    if (valid == nullptr || !valid->is(JsonValue::Kind::boolean) || busy == nullptr ||
        !busy->is(JsonValue::Kind::boolean)) {
        why = "no valid or busy flag";
        return false;
    }
    p.valid = valid->boolean;
    p.busy = busy->boolean;
    // A share that is missing or is not a number keeps the default of ResultPass.
    if (const JsonValue* share = v.find("others_share");
        share && share->is(JsonValue::Kind::number))
        p.others_share = share->number;
    if (const JsonValue* share = v.find("display_server_share");
        share && share->is(JsonValue::Kind::number))
        p.display_server_share = share->number;
    if (const JsonValue* reasons = v.find("reasons");
        reasons && reasons->is(JsonValue::Kind::array)) {
        for (const JsonValue& r : reasons->items)
            if (r.is(JsonValue::Kind::string)) p.reasons.push_back(r.text);
    }
    if (const JsonValue* checks = v.find("checks"); checks && checks->is(JsonValue::Kind::array)) {
        for (const JsonValue& c : checks->items) {
            // name, state and detail each keep their default when absent or not text. The check is
            // kept either way.
            ResultCheck check;
            text_of(c.find("name"), check.name);
            text_of(c.find("state"), check.state);
            text_of(c.find("detail"), check.detail);
            if (const JsonValue* cost = c.find("cost_ms");
                cost && cost->is(JsonValue::Kind::number))
                check.cost_ms = cost->number;
            p.checks.push_back(std::move(check));
        }
    }
    if (v.find("histogram") != nullptr && !counts_of(v.find("histogram"), p.histogram)) {
        why = "a histogram that is not a list of counts";
        return false;
    }
    return true;
}

}  // namespace

// Copies one measured pass into the record's form. The only conversion is each check's state,
// which state_text turns into text.
ResultPass result_pass(const PassResult& r, const PassValidity& v) {
    ResultPass p;
    p.frames = r.frames;
    p.valid = v.valid;
    p.busy = v.busy;
    p.others_share = v.others_share;
    p.display_server_share = v.display_server_share;
    p.reasons = v.reasons;
    for (const PassCheck& c : v.checks)
        p.checks.push_back({c.name, state_text(c.state), c.detail, c.cost_ms});
    p.histogram = r.histogram;
    return p;
}

// An empty label is replaced by the date, so every record has a label to list. The bin edges and
// the description are stored with the record. The description is kept as key and value pairs in
// the order description_fields gives them.
ResultRecord run_record(const RunDescription& d, std::uint32_t pass_ms, const std::string& label,
                        const std::string& date, std::vector<ResultPass> passes) {
    ResultRecord r;
    r.program = "teskarn-score";
    r.date = date;
    r.label = label.empty() ? date : label;
    r.machine = machine_identity();
    r.pass_ms = pass_ms;
    r.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                std::end(kHistogramUpperEdgesUs));
    for (const DescriptionField& f : description_fields(d))
        r.description.emplace_back(f.key, f.value);
    r.passes = std::move(passes);
    return r;
}

// The first 19 characters must be exactly YYYY-MM-DDTHH:MM:SS (consumed counts them), and the rest
// is the zone. The size test of 20 makes sure at least one zone character follows. Days are
// checked only against 31, and a seconds field of 60 is allowed.
bool iso_date_seconds(const std::string& date, long long& seconds) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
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
        // The offset is subtracted from local time to get UTC. For example, "+01:00" gives 3600,
        // so 05:30 local becomes 04:30 UTC.
        offset = (zone[0] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
    }
    // Days since 1970 of the civil date.
    const long long yy = y - (mo <= 2);
    const long long era = (yy >= 0 ? yy : yy - 399) / 400;
    const long long yoe = yy - era * 400;
    const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked for 1970-01-01: yy is 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 gives 0.
    const long long days = era * 146097 + doe - 719468;
    seconds = days * 86400 + h * 3600LL + mi * 60LL + s - offset;
    return true;
}

// Checks run in a fixed order. First come JSON syntax, the format name, and a format version from
// 1 up to this program's. Then come the date, label, machine and pass length, the optional program
// and bin edges, the description, and at least one pass. The first failure sets error to one line
// starting with name and returns false.
bool parse_result_record(const std::string& text, const std::string& name, ResultRecord& r,
                         std::string& error) {
    JsonValue root;
    std::string why;
    if (!parse_json(text, root, why)) {
        error = name + ": not JSON (" + why + ")";
        return false;
    }
    std::string format;
    if (!text_of(root.find("format"), format) || format != kResultFormat) {
        error = name + ": not a result of teskarn-bench";
        return false;
    }
    double version = 0;
    if (!whole_number(root.find("format_version"), 1, 1e9, version)) {
        error = name + ": no format version";
        return false;
    }
    // Versions at or below kResultFormatVersion are read. A higher one is refused, and the message
    // gives both numbers.
    if (version > kResultFormatVersion) {
        error = name + ": format version " + std::to_string(static_cast<long long>(version)) +
                " is newer than this program's " + std::to_string(kResultFormatVersion);
        return false;
    }
    // r is cleared only after the format checks, so a file rejected as not a result or as too new
    // leaves r untouched.
    r = ResultRecord{};
    double pass_ms = 0;
    long long seconds = 0;
    if (!text_of(root.find("date"), r.date) || !iso_date_seconds(r.date, seconds)) {
        error = name + ": no date, or one that is not ISO 8601 with an offset";
        return false;
    }
    // pass_ms must be at least 1. A label that is present but empty is accepted here.
    if (!text_of(root.find("label"), r.label) || !text_of(root.find("machine"), r.machine) ||
        !whole_number(root.find("pass_ms"), 1, 4294967295.0, pass_ms)) {
        error = name + ": no label, machine or pass length";
        return false;
    }
    r.pass_ms = static_cast<std::uint32_t>(pass_ms);
    // program is optional; when it is absent, r.program keeps its value from the reset above.
    text_of(root.find("program"), r.program);
    if (root.find("histogram_edges_us") != nullptr &&
        !counts_of(root.find("histogram_edges_us"), r.histogram_edges_us)) {
        error = name + ": histogram edges that are not numbers";
        return false;
    }
    const JsonValue* description = root.find("description");
    if (description == nullptr || !description->is(JsonValue::Kind::object)) {
        error = name + ": no description";
        return false;
    }
    // Every description value must be text, and the first one that is not is named by its key in
    // the error. Keys are kept in the order members holds them.
    for (const auto& [key, value] : description->members) {
        if (!value.is(JsonValue::Kind::string)) {
            error = name + ": the description's " + key + " is not text";
            return false;
        }
        r.description.emplace_back(key, value.text);
    }
    const JsonValue* passes = root.find("passes");
    if (passes == nullptr || !passes->is(JsonValue::Kind::array) || passes->items.empty()) {
        error = name + ": no passes";
        return false;
    }
    // Passes are numbered from 1 in the error, so a bad first pass reads, for example, "pass 1 has
    // no frame count".
    for (std::size_t i = 0; i < passes->items.size(); ++i) {
        ResultPass p;
        if (!pass_of(passes->items[i], p, why)) {
            error = name + ": pass " + std::to_string(i + 1) + " has " + why;
            return false;
        }
        r.passes.push_back(std::move(p));
    }
    return true;
}

// Only valid passes feed valid_counts and the spread. busy counts every busy pass, valid or not,
// and passes counts all of them.
RunFigures run_figures(const ResultRecord& r) {
    RunFigures f;
    f.passes = r.passes.size();
    for (const ResultPass& p : r.passes) {
        if (p.valid) f.valid_counts.push_back(p.frames);
        if (p.busy) ++f.busy;
    }
    f.spread = spread_of(f.valid_counts);
    return f;
}

// runs is cleared first, but skipped is only appended to. A folder that does not exist is an empty
// history and returns true. Only a folder that exists but cannot be listed is an error.
bool read_history(const std::string& folder, std::vector<HistoryRun>& runs,
                  std::vector<std::string>& skipped, std::string& error) {
    runs.clear();
    if (host::path_kind(folder.c_str()) == host::PathKind::missing) return true;
    std::vector<std::string> names;
    if (!host::list_files(folder, names, error)) return false;
    // Adds kPathSeparator unless the folder already ends with one, so a folder named with or
    // without a trailing separator gives the same paths.
    const std::string prefix = !folder.empty() && folder.back() == host::kPathSeparator
                                   ? folder
                                   : folder + host::kPathSeparator;
    const std::string suffix = kResultSuffix;
    for (const std::string& name : names) {
        // Files being written are dot files; other files are no business of the history.
        if (name.empty() || name[0] == '.' || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        HistoryRun run;
        run.path = prefix + name;
        run.name = name;
        std::int64_t size = 0;
        std::string text, why;
        // Anything that is not a plain file, or is larger than kMaxResultBytes (16 MiB), is
        // skipped with this one message before any reading.
        if (host::path_kind(run.path.c_str(), &size) != host::PathKind::file ||
            size > kMaxResultBytes) {
            skipped.push_back("skipped " + run.path + ": larger than any result");
            continue;
        }
        if (!read_text_file(run.path, text)) {
            skipped.push_back("skipped " + run.path + ": cannot be read");
            continue;
        }
        // The path is passed as name, so why already begins with the path.
        if (!parse_result_record(text, run.path, run.record, why)) {
            skipped.push_back("skipped " + why);
            continue;
        }
        // parse_result_record has already accepted this date, so the return value is not needed
        // here.
        iso_date_seconds(run.record.date, run.utc_seconds);
        runs.push_back(std::move(run));
    }
    // Runs are sorted newest first by UTC time, so runs recorded in different zones order by when
    // they happened. Runs in the same second sort by file name, descending, which gives the same
    // order on every listing.
    std::sort(runs.begin(), runs.end(), [](const HistoryRun& a, const HistoryRun& b) {
        if (a.utc_seconds != b.utc_seconds) return a.utc_seconds > b.utc_seconds;
        return a.name > b.name;
    });
    // skipped is sorted as text. Each line starts with "skipped " and the path, so the lines come
    // out in path order rather than folder order.
    std::sort(skipped.begin(), skipped.end());
    return true;
}

// The label column is as wide as the longest label and never narrower than the 5 letters of its
// heading. The other columns have fixed widths, and the machine is cut to kShownMachineDigits
// characters.
std::vector<std::string> history_lines(const std::vector<HistoryRun>& runs) {
    std::vector<std::string> lines;
    std::size_t label_width = 5;
    for (const HistoryRun& run : runs) label_width = std::max(label_width, run.record.label.size());
    char line[512];
    auto add = [&](const char* date, const std::string& label, const std::string& machine,
                   const std::string& mean, const std::string& spread, const std::string& valid,
                   const std::string& busy) {
        // snprintf cuts any line longer than 511 characters. Trailing padding spaces are then
        // trimmed, so a short last column leaves no blanks.
        std::snprintf(line, sizeof line, "%-25s  %-*s  %-12s  %9s  %7s  %5s  %4s", date,
                      static_cast<int>(label_width), label.c_str(), machine.c_str(), mean.c_str(),
                      spread.c_str(), valid.c_str(), busy.c_str());
        std::string text = line;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        lines.push_back(text);
    };
    add("date", "label", "machine", "mean", "spread", "valid", "busy");
    for (const HistoryRun& run : runs) {
        const RunFigures f = run_figures(run.record);
        // mean needs at least one valid pass and spread needs at least two; with fewer, the column
        // shows "-". The valid column reads as valid out of all passes, for example 4/5.
        char mean[32] = "-", spread[32] = "-";
        if (!f.valid_counts.empty()) std::snprintf(mean, sizeof mean, "%.1f", f.spread.mean);
        if (f.valid_counts.size() > 1) std::snprintf(spread, sizeof spread, "%.1f", f.spread.stdev);
        add(run.record.date.c_str(), run.record.label,
            run.record.machine.substr(0, kShownMachineDigits), mean, spread,
            std::to_string(f.valid_counts.size()) + "/" + std::to_string(f.passes),
            std::to_string(f.busy));
    }
    return lines;
}
