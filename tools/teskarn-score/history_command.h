// The scorer's commands that measure nothing and read the results history: --history and
// --compare of any number of runs.
#pragma once

#include <string>
#include <vector>

// Lists the runs in `folder`, newest first, and with `report` writes the history page; the
// exit status.
int list_history(const std::string& folder, const std::string& report);
// Compares the runs `operands` name (the first the baseline); the exit status.
int compare_runs_command(const std::vector<std::string>& operands, const std::string& folder,
                         const std::string& report);
// Whether --compare names just two results files (CSV or --json's lines), none a result of the
// history: those keep the two-file comparison.
bool is_csv_pair(const std::vector<std::string>& operands);
