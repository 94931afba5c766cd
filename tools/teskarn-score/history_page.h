// The page of --history --report: the runs of each machine over time, the machines ranked by
// their median valid score with their descriptions, and the table of runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_history.h"

struct MachineRuns {
    std::string machine;
    std::vector<const HistoryRun*> runs;  // oldest first
    std::vector<std::uint32_t> valid_counts;
    double median = 0;  // of every valid pass of its runs; 0 when none
};

// The history's runs by machine, machines ranked by their median valid score (highest first;
// those without a valid pass last).
std::vector<MachineRuns> machines_of(const std::vector<HistoryRun>& runs);
// Middle of the sorted values (the mean of the middle two for an even count); 0 for none.
double median_of(std::vector<std::uint32_t> values);

// One machine's runs in the order they ran: each pass a dot above its run (filled: valid,
// hollow: not valid, ringed: busy), the runs' means joined by a line.
std::string history_svg(const MachineRuns& m, std::size_t index);

std::string history_page(const std::string& folder, const std::vector<HistoryRun>& runs,
                         const std::vector<std::string>& skipped);
