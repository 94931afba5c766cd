// The parts both HTML pages share: the head with its style, the end, and the description tables.
#pragma once

#include <string>

#include "html_report.h"
#include "results/compare.h"
#include "results/run.h"

std::string page_start(const std::string& title);
std::string page_end();
// "12.35" for `value` with `decimals` decimals.
using results::fixed_text;
// A run's recorded facts as rows, in the groups' order (facts of no known group last); a fact
// of several values shows them all, joined by " / ".
Description run_description_rows(const results::Run& run);
// The frame times of the passes of `run` that count, summed into one histogram over the run's
// bin edges, its last bin drawn up to `top_ms`; empty when the run holds none.
FrameHistogram run_frame_times(const results::Run& run, double top_ms);
// The upper edge of the bin in which 99.9 % of the frames of `h` are reached.
double edge_of_999(const FrameHistogram& h);

// The run's description as one table with a heading row per group.
std::string description_table(const Description& rows);
// Two descriptions side by side: A's rows in order, then those only B has; a row whose values
// differ, or that one side lacks, is marked.
std::string description_pair_table(const Description& a, const Description& b,
                                   const std::string& name_a, const std::string& name_b);
