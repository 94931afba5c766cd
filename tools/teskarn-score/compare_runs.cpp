/*
 * Loads each run that --compare names into a ComparedRun and turns a list of them into the printed
 * comparison. load_compared_run chooses by operand. An existing file is read as a history result
 * if it is one JSON value with a "format" member, as JSON lines if it otherwise starts with '{',
 * and as CSV otherwise. Any other operand is looked up in the history. Every reader fills the same
 * fields, with the description as ordered key/value pairs and repeated values joined by " / ".
 * compare_runs measures every run against the first, and compare_runs_lines formats that as text,
 * naming runs by run_letter.
 */
#include "compare_runs.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/file_io.h"
#include "host/user_folders.h"
#include "json_reader.h"
#include "results_file.h"
#include "run_description.h"
#include "score_pass.h"
#include "text_file.h"

namespace {

// Formats with printf's "%.*f", so `decimals` sets the digits after the point; fixed(12.345, 1)
// gives "12.3" and fixed(-4, 1) gives "-4.0".
std::string fixed(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The label description_key_label gives a key. A "renderer" key it does not know shows as
// "Renderer", and any other unknown key shows as the raw key.
std::string label_of_key(const std::string& key) {
    std::string group, label;
    if (description_key_label(key, group, label)) return label;
    return key == "renderer" ? "Renderer" : key;
}

// Linear search of the run's ordered pairs, returning the first match or nullptr. compare_runs
// prints nullptr as "not recorded". The pointer is into run.description and lasts only while that
// run is unchanged.
const std::string* value_of(const ComparedRun& run, const std::string& key) {
    for (const auto& [k, v] : run.description)
        if (k == key) return &v;
    return nullptr;
}

// Builds a run from a parsed CSV results file, which has no label, date or machine. Each
// description column's values are joined, so {"x11", "offscreen"} becomes "x11 / offscreen".
ComparedRun run_of_csv(const std::string& name, const std::string& source, const ResultsFile& f) {
    ComparedRun run;
    run.name = name;
    run.source = source;
    run.pass_ms = f.pass_ms;
    for (const auto& [key, values] : f.description) {
        std::string joined;
        for (const std::string& v : values) joined += (joined.empty() ? "" : " / ") + v;
        run.description.emplace_back(key, joined);
    }
    // The file keeps histograms of its valid passes only, in order.
    std::size_t next_histogram = 0;
    for (std::size_t i = 0; i < f.passes.size(); ++i) {
        const auto& [frames, valid] = f.passes[i];
        ResultPass p;
        p.frames = frames;
        p.valid = valid;
        // A pass past the end of the busy list counts as not busy.
        p.busy = i < f.busy.size() && f.busy[i];
        // next_histogram moves only on valid passes. For passes valid, invalid, valid with two
        // histograms, pass 0 takes histogram 0, pass 1 takes none and pass 2 takes histogram 1. If
        // there are fewer histograms than valid passes, the later valid passes are left without
        // one.
        if (valid && next_histogram < f.histograms.size())
            p.histogram = f.histograms[next_histogram++];
        run.passes.push_back(std::move(p));
    }
    // The edges are set only when some histogram exists, because an empty edge list is how a
    // ComparedRun says it holds no histograms.
    if (!f.histograms.empty())
        run.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                      std::end(kHistogramUpperEdgesUs));
    return run;
}

// Accepts only a JSON number that is a non-negative integer no greater than 4294967295, so the
// callers' casts to std::uint32_t cannot overflow. A null pointer, a non-number, a fraction such
// as 12.5 or a negative gives false and leaves `out` untouched.
bool whole(const JsonValue* v, double& out) {
    if (v == nullptr || !v->is(JsonValue::Kind::number) || v->number < 0 ||
        v->number > 4294967295.0 || std::floor(v->number) != v->number)
        return false;
    out = v->number;
    return true;
}

// A new key goes at the end, keeping the order in which keys were first seen. For a known key, the
// value is appended after " / " unless the stored text already equals it, contains " / " followed
// by it, or starts with it followed by " / ". So "x11" then "offscreen" gives "x11 / offscreen",
// and another "x11" changes nothing.
void add_fact(ComparedRun& run, const std::string& key, const std::string& value) {
    for (auto& [k, v] : run.description) {
        if (k != key) continue;
        // Several values in one file are all shown, as the CSV reader shows them.
        if (v != value && v.find(" / " + value) == std::string::npos &&
            v.rfind(value + " / ", 0) != 0)
            v += " / " + value;
        return;
    }
    run.description.emplace_back(key, value);
}

// Stores the path's kind for the caller and returns true for anything that is not a regular file.
// load_compared_run then reads only files and uses the kind to tell a folder from a missing name.
bool is_folder_or_missing(const std::string& path, host::PathKind& kind) {
    kind = host::path_kind(path.c_str());
    return kind != host::PathKind::file;
}

}  // namespace

// Bijective base 26: the increment before the loop and the decrement inside it make each digit run
// from 1 to 26, so no letter stands for zero. Index 0 gives "A" and 25 gives "Z". Index 26 becomes
// 27, then 26 gives 'A' and leaves 1, which gives 'A' again, so "AA". Index 27 gives "AB".
std::string run_letter(std::size_t index) {
    std::string letters;
    ++index;
    while (index > 0) {
        --index;
        letters.insert(letters.begin(), static_cast<char>('A' + index % 26));
        index /= 26;
    }
    return letters;
}

// Copies a history record field by field. The name and the source are separate because a lookup by
// label passes the record's file path as the source.
ComparedRun compared_run(const std::string& name, const std::string& source,
                         const ResultRecord& r) {
    ComparedRun run;
    run.name = name;
    run.source = source;
    run.label = r.label;
    run.date = r.date;
    run.machine = r.machine;
    run.pass_ms = r.pass_ms;
    run.description = r.description;
    run.passes = r.passes;
    run.histogram_edges_us = r.histogram_edges_us;
    return run;
}

// Resets `run`, then reads one JSON object per non-blank line. Each line's "description" object,
// and any top-level string whose key description_key_label accepts, are merged in with add_fact.
// Only lines with a whole "frames" become passes. Every pass needs a nonzero whole pass_ms that is
// the same across the file. The first bad line, or a text with no pass, gives false with a
// line-numbered error.
bool parse_json_lines(const std::string& text, const std::string& name, ComparedRun& run,
                      std::string& error) {
    run = ComparedRun{};
    run.name = run.source = name;
    std::size_t line_no = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++line_no;
        // Whitespace-only lines, including the "\r" that getline leaves from CRLF endings, are
        // skipped. They are still counted in line_no, so errors name the file's own line.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        JsonValue v;
        std::string why;
        if (!parse_json(line, v, why) || !v.is(JsonValue::Kind::object)) {
            error = name + ": line " + std::to_string(line_no) + " is not a JSON object" +
                    (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        if (const JsonValue* d = v.find("description"); d && d->is(JsonValue::Kind::object)) {
            for (const auto& [key, value] : d->members)
                if (value.is(JsonValue::Kind::string)) add_fact(run, key, value.text);
        }
        double frames = 0, pass_ms = 0;
        if (!whole(v.find("frames"), frames)) continue;  // the closing spread, or a description
        // Zero is refused because run.pass_ms == 0 means "no pass yet" in the check that follows.
        // A zero-length pass would reset that check.
        if (!whole(v.find("pass_ms"), pass_ms) || pass_ms == 0) {
            error = name + ": line " + std::to_string(line_no) + " has no pass length";
            return false;
        }
        // The first pass fixes the length. A later pass of 5000 after passes of 6000 fails here.
        if (run.pass_ms != 0 && run.pass_ms != pass_ms) {
            error = name + ": line " + std::to_string(line_no) + " has passes of another length";
            return false;
        }
        run.pass_ms = static_cast<std::uint32_t>(pass_ms);
        ResultPass p;
        p.frames = static_cast<std::uint32_t>(frames);
        // When "valid" or "busy" is missing or not a boolean, the pass keeps ResultPass's default.
        if (const JsonValue* valid = v.find("valid"); valid && valid->is(JsonValue::Kind::boolean))
            p.valid = valid->boolean;
        if (const JsonValue* busy = v.find("busy"); busy && busy->is(JsonValue::Kind::boolean))
            p.busy = busy->boolean;
        // Both keys fill the same list, so a line that has both gets the second's counts appended
        // after the first's. One non-whole item fails the whole file.
        for (const char* key : {"frame_histogram", "histogram"}) {
            const JsonValue* h = v.find(key);
            if (h == nullptr || !h->is(JsonValue::Kind::array)) continue;
            for (const JsonValue& c : h->items) {
                double n = 0;
                if (!whole(&c, n)) {
                    error = name + ": line " + std::to_string(line_no) + " has a histogram " +
                            "that is not a list of counts";
                    return false;
                }
                p.histogram.push_back(static_cast<std::uint32_t>(n));
            }
        }
        for (const auto& [key, value] : v.members) {
            std::string group, label;
            if (value.is(JsonValue::Kind::string) && description_key_label(key, group, label))
                add_fact(run, key, value.text);
        }
        // When several lines carry a date, the last one read wins.
        if (const JsonValue* date = v.find("date"); date && date->is(JsonValue::Kind::string))
            run.date = date->text;
        run.passes.push_back(std::move(p));
    }
    if (run.passes.empty()) {
        error = name + ": holds no pass";
        return false;
    }
    // Only the first pass decides whether the run has histogram edges. The later passes are not
    // looked at.
    if (!run.passes.front().histogram.empty())
        run.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                      std::end(kHistogramUpperEdgesUs));
    return true;
}

// Tried in order: the operand as a file, then a run of that file name in the history, then a run
// of that label there. A folder is refused outright. An empty `history` means there is no history
// to search.
bool load_compared_run(const std::string& operand, const std::string& history, ComparedRun& run,
                       std::string& error) {
    host::PathKind kind;
    if (!is_folder_or_missing(operand, kind)) {
        std::string text;
        if (!read_text_file(operand, text)) {
            error = "cannot read " + operand;
            return false;
        }
        // Leading whitespace is skipped so that the first real character chooses the format: '{'
        // means JSON, anything else is read as CSV.
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) {
            error = operand + ": the file is empty";
            return false;
        }
        if (text[first] == '{') {
            // A result of the history is one object over several lines; --json is one a line.
            ResultRecord r;
            JsonValue whole_text;
            std::string why;
            // Only a text that parses as one JSON value with a "format" member is taken as a
            // history result. Anything else that starts with '{' falls through to the JSON-lines
            // reader.
            if (parse_json(text, whole_text, why) && whole_text.find("format") != nullptr) {
                if (!parse_result_record(text, operand, r, error)) return false;
                run = compared_run(operand, operand, r);
                return true;
            }
            return parse_json_lines(text, operand, run, error);
        }
        ResultsFile f;
        if (!parse_results_text(text, operand, f, error)) return false;
        run = run_of_csv(operand, operand, f);
        return true;
    }
    if (kind == host::PathKind::folder) {
        error = operand + " is a folder, not a results file";
        return false;
    }
    if (history.empty()) {
        error = "cannot open " + operand + ": no such file (and no history to look it up in)";
        return false;
    }
    std::vector<HistoryRun> runs;
    std::vector<std::string> skipped;
    if (!read_history(history, runs, skipped, error)) return false;
    std::vector<const HistoryRun*> found;
    // Matching by file name comes first, and labels are searched only when no file name matched. A
    // run whose file name equals another run's label is therefore chosen by its file name.
    for (const HistoryRun& h : runs)
        if (h.name == operand) found.push_back(&h);
    if (found.empty())
        for (const HistoryRun& h : runs)
            if (h.record.label == operand) found.push_back(&h);
    if (found.empty()) {
        error = "cannot open " + operand +
                ": no such file, nor a run of that label or file name in " + history;
        return false;
    }
    // More than one match fails rather than picking one. The error names the first two matches and
    // adds ", ..." when there are more.
    if (found.size() > 1) {
        error = "the label '" + operand + "' names " + std::to_string(found.size()) + " runs in " +
                history + " (" + found[0]->name + ", " + found[1]->name +
                (found.size() > 2 ? ", ..." : "") + "); name one by its file";
        return false;
    }
    // The operand stays the run's name, and the history result's own path becomes the source.
    run = compared_run(operand, found[0]->path, found[0]->record);
    return true;
}

// Figures come from the passes alone, through a ResultRecord that holds only them. The baseline is
// compared with itself as well, so the first entry carries a self-comparison and no differences.
// For every other run, the keys are the baseline's in order, followed by any keys new to the run.
// A key is listed when either side lacks it or the two values differ.
std::vector<RunAgainstBaseline> compare_runs(const std::vector<ComparedRun>& runs) {
    std::vector<RunAgainstBaseline> out;
    if (runs.empty()) return out;
    auto figures_of = [](const ComparedRun& run) {
        ResultRecord r;
        r.passes = run.passes;
        return run_figures(r);
    };
    const RunFigures base = figures_of(runs.front());
    for (const ComparedRun& run : runs) {
        RunAgainstBaseline c;
        c.figures = figures_of(run);
        c.comparison = compare_counts(base.valid_counts, c.figures.valid_counts);
        // Skips the baseline by address, so a later run with identical content still gets its
        // differences checked.
        if (&run != &runs.front()) {
            std::vector<std::string> keys;
            for (const auto& [k, v] : runs.front().description) keys.push_back(k);
            for (const auto& [k, v] : run.description) {
                bool known = false;
                for (const std::string& key : keys) known = known || key == k;
                if (!known) keys.push_back(k);
            }
            for (const std::string& key : keys) {
                const std::string* a = value_of(runs.front(), key);
                const std::string* b = value_of(run, key);
                if (a != nullptr && b != nullptr && *a == *b) continue;
                // A key only the baseline has prints "(not recorded)" for the run, and a key only
                // the run has prints "baseline: not recorded".
                c.differs.push_back(label_of_key(key) + ": " + (b ? *b : "(not recorded)") +
                                    " (baseline: " + (a ? *a : "not recorded") + ")");
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

// For each run: a head line and a pass line, then, for runs after the first, its description
// differences and its difference from A.
std::vector<std::string> compare_runs_lines(const std::vector<ComparedRun>& runs) {
    std::vector<std::string> lines;
    const std::vector<RunAgainstBaseline> compared = compare_runs(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ComparedRun& run = runs[i];
        const RunAgainstBaseline& c = compared[i];
        // For example "A (baseline): a.csv, label 'fast', <date>, machine <id>". The label is
        // shown only when it is not the same as the name.
        std::string head = run_letter(i) + (i == 0 ? " (baseline)" : "") + ": " + run.name;
        if (!run.label.empty() && run.label != run.name) head += ", label '" + run.label + "'";
        if (!run.date.empty()) head += ", " + run.date;
        if (!run.machine.empty()) head += ", machine " + run.machine;
        lines.push_back(head);
        const RunFigures& f = c.figures;
        std::string passes = "  " + std::to_string(f.valid_counts.size()) + " valid of " +
                             std::to_string(f.passes) + " passes";
        if (f.busy > 0)
            passes += ", " + std::to_string(f.busy) + " busy (others used the processors)";
        // A run with no valid pass stops here, so its description differences are not printed
        // either.
        if (f.valid_counts.empty()) {
            lines.push_back(passes + "; no valid pass: nothing to compare");
            continue;
        }
        passes += "; mean " + fixed(f.spread.mean, 1) + " frames";
        // A standard deviation is printed only when there are two or more valid passes.
        passes += f.valid_counts.size() > 1 ? ", standard deviation " + fixed(f.spread.stdev, 1)
                                            : std::string(", one pass: no spread");
        lines.push_back(passes);
        if (i == 0) continue;
        for (const std::string& d : c.differs) lines.push_back("  differs: " + d);
        const Comparison& k = c.comparison;
        // When A has no valid pass, a run's differences are still printed but no numbers are.
        if (compared[0].figures.valid_counts.empty()) continue;
        // A positive difference gets an explicit '+'. A mean of 1260.0 against A's 1200.0 prints
        // "+60.0 frames against A". The percent is printed as a magnitude with "above" or "below",
        // so -4.0 becomes "4.0 % below A".
        const double frames = k.b.mean - k.a.mean;
        std::string diff =
            "  " + std::string(frames >= 0 ? "+" : "") + fixed(frames, 1) + " frames against A";
        if (k.has_percent) {
            const double p = k.difference_percent;
            diff += " (" + fixed(std::fabs(p), 1) + " % " + (p >= 0 ? "above" : "below") + " A)";
        }
        // When the test cannot run, a note takes the place of t, df and p.
        if (!k.testable) {
            diff += "; Welch's test needs 2 or more valid passes on each side";
        } else {
            diff += std::string("; Welch's t-test: ") +
                    (k.beyond_noise ? "beyond the noise" : "within the noise") +
                    " (t = " + fixed(k.t, 2) + ", df = " + fixed(k.df, 1) +
                    ", p = " + fixed(k.p, 3) + ")";
        }
        lines.push_back(diff);
    }
    return lines;
}
