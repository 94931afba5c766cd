// Command line of teskarn-score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScoreOptions {
    int passes = 1;
    bool json = false;
    std::string results_file;  // empty: no CSV
    std::string data;          // empty: the program folder's data.le7
    std::string report;        // empty: no HTML page
    std::uint32_t pass_ms = 6000;
    std::string compare_a, compare_b;  // both set: compare two results files, measure nothing
    std::vector<std::string> compare;  // every run --compare names, the baseline first
    std::string label;                 // the run's label in the history; empty: its date
    bool no_history = false;           // keep the run out of the history
    std::string history_dir;           // the history's folder; empty: the usual one
    bool list_history = false;         // --history: list the runs, measure nothing
    bool submit = false;               // --submit: send the history to a results server
    std::string submit_url;            // its address; empty: the settings'
    int stress = 0;                    // --stress N: passes back to back with their stability
    bool help = false;
    bool version = false;
};

inline constexpr int kMaxPasses = 1000;
inline constexpr std::uint32_t kMaxPassMs = 600000;

// Fills `options` from argv; on a bad command line returns false with one line in `error`.
bool parse_score_options(int argc, char** argv, ScoreOptions& options, std::string& error);

// The text of --help.
const char* score_usage();
