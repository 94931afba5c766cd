// The comparison page (--compare with --report, and the results server's run and comparison
// pages): the runs' table, each against the first, the counts of their passes on one chart,
// their frame times overlaid and their descriptions side by side.
#pragma once

#include <string>
#include <vector>

#include "results/compare.h"

namespace results {

// What a page built on the comparison adds: its own title, and its own parts before the runs'
// table and at the end (HTML, escaped by whoever writes them).
struct ComparePageParts {
    std::string title;  // empty: "teskarn-score comparison of N runs"
    std::string before;
    std::string after;
};

std::string compare_page(const std::vector<NamedRun>& runs, const ComparePageParts& parts = {});

}  // namespace results
