// Command line of teskarn-score.
#pragma once

#include <cstdint>
#include <string>

struct ScoreOptions {
    int passes = 1;
    bool json = false;
    std::string results_file;  // empty: no CSV
    std::string data;          // empty: the program folder's data.le7
    std::string report;        // empty: no HTML page
    std::uint32_t pass_ms = 6000;
    std::string compare_a, compare_b;  // both set: compare two results files, measure nothing
    bool help = false;
    bool version = false;
};

inline constexpr int kMaxPasses = 1000;
inline constexpr std::uint32_t kMaxPassMs = 600000;

// Fills `options` from argv; on a bad command line returns false with one line in `error`.
bool parse_score_options(int argc, char** argv, ScoreOptions& options, std::string& error);

// The text of --help.
const char* score_usage();
