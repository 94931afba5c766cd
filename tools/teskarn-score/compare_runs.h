// --compare A B [C ...]: any number of runs side by side, the first the baseline. A run is named
// by its label in the history, its file in the history, or a results file (CSV, the JSON lines
// of --json, or a result file of the history copied elsewhere).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/result_record.h"
#include "run_history.h"
#include "score_compare.h"

struct ComparedRun {
    std::string name;    // as the command line named it
    std::string source;  // the file it was read from
    std::string label;   // empty for a results file without one
    std::string date;
    std::string machine;
    std::uint32_t pass_ms = 0;
    std::vector<std::pair<std::string, std::string>> description;  // key, value
    std::vector<ResultPass> passes;
    std::vector<std::uint32_t> histogram_edges_us;  // empty: the passes hold no histograms
};

ComparedRun compared_run(const std::string& name, const std::string& source, const ResultRecord& r);
// The lines of a results file of --json (the description in each pass's object, or in an
// object of its own).
bool parse_json_lines(const std::string& text, const std::string& name, ComparedRun& run,
                      std::string& error);

// Finds and reads the run `operand` names: a file (a history result, JSON lines or CSV), else
// a file of that name in `history`, else the run of that label there (one only). False with one
// line in `error`.
bool load_compared_run(const std::string& operand, const std::string& history, ComparedRun& run,
                       std::string& error);

// Each run against the first.
struct RunAgainstBaseline {
    RunFigures figures;
    Comparison comparison;             // of the valid counts, the baseline as A
    std::vector<std::string> differs;  // "Video driver: x11 (baseline: offscreen)"
};
std::vector<RunAgainstBaseline> compare_runs(const std::vector<ComparedRun>& runs);

// The lines --compare prints; `letter` i names run i (A the baseline).
std::vector<std::string> compare_runs_lines(const std::vector<ComparedRun>& runs);
// The same as one page: the runs' table, their counts on one chart, their frame times overlaid
// and their descriptions side by side.
std::string compare_runs_page(const std::vector<ComparedRun>& runs);

// "A", "B", ... "Z", "AA", ...
std::string run_letter(std::size_t index);
