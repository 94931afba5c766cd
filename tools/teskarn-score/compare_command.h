// --compare: runs side by side, the first the baseline; no window, no data.
#pragma once

#include <string>
#include <vector>

// What --compare prints on standard output: the lines for people, or one JSON document
// (--json) for scripts. The page of --report is the same either way.
enum class CompareOutput { text, json };

// Prints the comparison of the runs `operands` name (files of any form, or runs of the history
// in `history`) as `output` says and, when `report` is not empty, writes it as a page there. The
// exit status: 0, or kStatusCompareRefused.
int compare_command(const std::vector<std::string>& operands, const std::string& history,
                    const std::string& report, CompareOutput output);
