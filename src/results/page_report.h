// The report page of one measured run (teskarn-score --report): its description, every pass's
// score beside its checks (with several passes, a chart of the counts with their mean and
// spread), then the last pass's frame times over the pass, their histogram and percentiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/page_html.h"
#include "results/run.h"

namespace results {

// One measured pass as the report shows it.
struct ReportPass {
    Pass pass;                             // its count, checks, load and reasons
    std::string date;                      // when it ended; empty: not known
    std::string ratio;                     // to the speed required, as the scene shows it
    std::vector<std::string> score_lines;  // the scene's score message, a line each
    // The times of its timed frames, in the order they were drawn.
    std::vector<std::uint32_t> draw_ns;
    std::vector<std::uint32_t> present_ns;
};

std::string report_page(const Description& description, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes);

}  // namespace results
