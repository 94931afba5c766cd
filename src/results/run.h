// One run of the benchmark as every form of it is read: the history's result file, the JSON
// lines of --json (a stress run's too) and the CSV of --results-file. Whatever a form lacks is
// left empty or marked unknown, never guessed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace results {

// Whether a pass was found valid, or busy: the title scene does not check what the scorer does.
enum class Checked : std::uint8_t { no, yes, not_checked };

struct Check {
    std::string name;
    std::string state;  // "passed", "failed", "not run"
    std::string detail;
    double cost_ms = 0;
    bool operator==(const Check&) const = default;
};

struct Pass {
    std::uint32_t frames = 0;
    Checked valid = Checked::yes;
    Checked busy = Checked::no;
    // The share of the processors other programs took during the pass, in percent, in every
    // form; negative when unknown.
    double others_percent = -1;
    // The display server's share, counted as the frames' own work and not in others_percent: in
    // percent; negative when unknown.
    double display_server_percent = -1;
    std::vector<std::string> reasons;
    std::vector<Check> checks;
    std::vector<std::uint32_t> histogram;  // frame times per bin; empty when not timed
    bool operator==(const Pass&) const = default;
};

// One fact of the run's description; a CSV appended to by several runs may hold several values.
struct Fact {
    std::string key;
    std::vector<std::string> values;
    bool operator==(const Fact&) const = default;
};

enum class Form : std::uint8_t { history, json_lines, csv };

struct Run {
    Form form = Form::history;
    std::string program;  // what measured: "teskarn-score" or "teskarn-bench"; empty: unknown
    std::string date;     // when it started: ISO 8601 with the offset; empty: unknown
    std::string label;    // empty: none
    std::string machine;  // the machine's identity; empty: unknown
    std::uint32_t pass_ms = 0;
    std::vector<std::uint32_t> histogram_edges_us;  // the bins' upper edges; the last has none
    std::vector<Fact> description;
    std::vector<Pass> passes;
    bool operator==(const Run&) const = default;
};

// The frame-time bins every scorer since the histogram was added has written: the JSON lines and
// CSV forms do not carry their edges, the history's files do.
inline constexpr std::uint32_t kHistogramUpperEdgesUs[] = {
    500,  1000,  1500,  2000,  2500,  3000,  4000,  5000,  6000,
    8000, 10000, 12000, 15000, 20000, 25000, 33000, 50000, 100000};
inline constexpr std::size_t kHistogramBins =
    sizeof kHistogramUpperEdgesUs / sizeof kHistogramUpperEdgesUs[0] + 1;

// The fact of `key`; null when the run does not record it.
const Fact* find_fact(const Run& run, const std::string& key);
// A fact's values as one text, joined by " / ".
std::string fact_text(const Fact& fact);
// The value of `key` as one text; empty when the run does not record it.
std::string fact_value(const Run& run, const std::string& key);
// Sets `key` to a single `value`, adding it after the others when it is new.
void set_fact(Run& run, const std::string& key, const std::string& value);
// Adds `value` to the values of `key` unless it is among them already.
void add_fact_value(Run& run, const std::string& key, const std::string& value);

}  // namespace results
