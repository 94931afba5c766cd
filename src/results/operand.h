// A run as a user names it on the command line: a file of any form, a file of the history by its
// name, or a run of the history by its label.
#pragma once

#include <string>

#include "results/compare.h"
#include "results/load_error.h"

namespace results {

// The run `operand` names: a file (any form), else a result file of that name in `history`,
// else the one run of that label there. `history` may be empty (no history to look in).
Expected<NamedRun> find_run(const std::string& operand, const std::string& history);

}  // namespace results
