// The CSV of --results-file: a header, then a row per pass appended as each ends. 1.0.0 wrote 17
// columns; each later form keeps the columns of the one before in their places and adds its own
// after them: format 2 the description's facts and the pass's checks, format 3 the machine's
// clock, governor or power plan and hypervisor. A reader finds every column by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/load_error.h"
#include "results/run.h"

namespace results {

// The header 1.0.0 wrote, which every results file starts with.
const std::string& csv_header_1_0();
// The columns of the description added after 1.0.0's, in order.
const std::vector<std::string>& csv_description_columns();
// The pass's own columns after the description's, `format` last of format 2's.
const std::vector<std::string>& csv_pass_columns();
// The header of format 2: 1.0.0's, the description's and the pass's columns.
std::string csv_header_2();
// The columns format 3 adds after format 2's: the machine facts of the description.
const std::vector<std::string>& csv_machine_columns();
// The header this version writes (format 3).
std::string csv_header();

// CSV field of `text`, quoted when it holds a separator, a quote or a line break.
std::string csv_field(const std::string& text);

// The run in `bytes`, a results file called `source_name`, of any version.
Expected<Run> parse_csv(std::string_view bytes, std::string_view source_name);

}  // namespace results
