// The form of --json: one JSON object a line. A run's description (its own object, or repeated
// in each pass's), its passes, the closing spread and a stress run's verdict.
#pragma once

#include <string_view>

#include "results/load_error.h"
#include "results/run.h"

namespace results {

// The run in `bytes`, lines of --json saved to a file called `source_name`.
Expected<Run> parse_json_lines(std::string_view bytes, std::string_view source_name);

}  // namespace results
