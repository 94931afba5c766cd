// The results history: one result file per run in a folder, read back newest first. What is not
// a result is named and left alone, never rewritten.
#pragma once

#include <string>
#include <vector>

#include "results/load_error.h"
#include "results/run.h"

namespace results {

// A result file's name ends so; anything else in the folder is not one of ours.
inline constexpr const char* kResultSuffix = ".json";

struct HistoryRun {
    std::string path;  // the file
    std::string name;  // its name in the folder
    Run run;
    long long utc_seconds = 0;
};

struct History {
    std::vector<HistoryRun> runs;    // newest first (by date; files of one second by name)
    std::vector<LoadError> skipped;  // files named as results that are not, by name
};

// Every result file in `folder`. A folder that is not there is an error when `must_exist`,
// else an empty history (the user's folder before the first run).
Expected<History> read_history(const std::string& folder, bool must_exist);

}  // namespace results
