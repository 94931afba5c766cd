// The page of --compare with --report: the runs' table, their counts on one chart, their frame
// times overlaid and their descriptions side by side.
#pragma once

#include <string>
#include <vector>

#include "results/compare.h"

std::string compare_runs_page(const std::vector<results::NamedRun>& runs);
