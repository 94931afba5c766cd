// --compare: two results files side by side; no window, no data.
#pragma once

#include <string>

// Prints the comparison of the results files `path_a` and `path_b` and, when `report` is not
// empty, writes it as a page there. The exit status: 0, or kStatusCompareRefused.
int compare_command(const std::string& path_a, const std::string& path_b,
                    const std::string& report);
