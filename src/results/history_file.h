// The history's form of a run: one JSON object per file, one pass a line, written whole.
#pragma once

#include <string>
#include <string_view>

#include "results/load_error.h"
#include "results/run.h"

namespace results {

inline constexpr const char* kHistoryFormat = "teskarn-bench result";
// 1 kept others_share as a fraction of 1; 2 keeps it in percent, as every other form does, and
// writes a check that was not made as null.
inline constexpr int kHistoryFormatVersion = 2;

// The run in `bytes`, a result file called `source_name` (any JSON layout: a file re-saved by
// another tool reads the same). Files of every earlier version are read; a newer one is refused.
Expected<Run> parse_run(std::string_view bytes, std::string_view source_name);

// `run` as its result file holds it: one object, one pass a line.
std::string run_json(const Run& run);

// An ISO 8601 date with its offset ("2026-12-14T05:30:00+01:00", or "Z") as seconds since 1970
// UTC; false for anything else.
bool iso_date_seconds(const std::string& date, long long& seconds);

}  // namespace results
