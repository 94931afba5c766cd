// One loader for every form of a run a user has: a result file of the history (however it was
// re-saved), the JSON lines of --json (a stress run's too) and the CSV of --results-file.
#pragma once

#include <string>
#include <string_view>

#include "results/load_error.h"
#include "results/run.h"

namespace results {

// Files bigger than this are no run of ours (a run of 1000 passes is under 1 MiB).
inline constexpr std::uint64_t kMaxRunFileBytes = 16u << 20;

// The run in `bytes`, whichever form they are, told by parsing them: one JSON document naming
// the history's format, else JSON lines, else CSV.
Expected<Run> load_run_text(std::string_view bytes, std::string_view source_name);

// The bytes of the file at `path`, refused when it is a folder, missing or larger than
// kMaxRunFileBytes.
Expected<std::string> read_run_bytes(const std::string& path);

// The run in the file at `path`.
Expected<Run> load_run_file(const std::string& path);

}  // namespace results
