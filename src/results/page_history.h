// The page of --history --report: the runs of each machine over time, the machines ranked by
// their median valid score among those measured with passes of the same length, with their
// descriptions, and the table of runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/history.h"

namespace results {

// One machine's runs of one pass length: counts of passes of different lengths are not alike.
struct MachineRuns {
    std::string machine;
    std::uint32_t pass_ms = 0;
    std::vector<const HistoryRun*> runs;  // oldest first
    std::vector<std::uint32_t> valid_counts;
    double median = 0;  // of every valid pass of its runs; 0 when none
};

// The history's runs by machine and pass length: the longest passes first, and within one
// length the machines ranked by their median valid score (highest first; those without a valid
// pass last).
std::vector<MachineRuns> machines_of(const std::vector<HistoryRun>& runs);

// One machine's runs in the order they ran: each pass a dot above its run (filled: valid,
// hollow: not valid, ringed: busy), the runs' means joined by a line.
std::string history_svg(const MachineRuns& m, std::size_t index);
// The runs' dates under the chart, at this size, no nearer to each other than this.
inline constexpr double kDateFontPx = 11;
inline constexpr double kDateLabelGap = 12;

std::string history_page(const std::string& folder, const std::vector<HistoryRun>& runs,
                         const std::vector<std::string>& skipped);

}  // namespace results
