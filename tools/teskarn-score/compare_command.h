// --compare: runs side by side, the first the baseline; no window, no data.
#pragma once

#include <string>
#include <vector>

// Prints the comparison of the runs `operands` name (files of any form, or runs of the history
// in `history`) and, when `report` is not empty, writes it as a page there. The exit status: 0,
// or kStatusCompareRefused.
int compare_command(const std::vector<std::string>& operands, const std::string& history,
                    const std::string& report);
