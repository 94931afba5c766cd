// The charts of the pages as inline SVG: the frame times over a pass, the histogram on a log
// count axis, the counts of the passes of one or several runs, and frame-time distributions
// overlaid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/chart_figures.h"
#include "results/page_html.h"

namespace results {

// Labels of stall marks stand at least this far apart; the marks between keep their tooltips.
inline constexpr double kStallLabelGap = 56;

// "1.234" for a time in ns as ms, three decimals.
std::string ms_text(std::uint32_t ns);

// The frame times of a pass over its length: per bucket the median as a line, bands up to the
// 99th percentile and up to the worst frame, the scale ending at `top_ns` (the pass's 99.9th
// percentile) with the buckets holding slower frames marked at the top edge, and a legend.
std::string frame_time_svg(const FrameTimeline& timeline, std::uint32_t top_ns);

// The histogram's bars on a log count axis, the frames beyond its range in a last bar apart.
std::string log_histogram_svg(const HistogramBins& h);

// The frame counts of one run's passes, one dot each (hollow: not valid; ringed: busy), with
// the mean and a band of one standard deviation either side, of the valid passes.
struct CountSeries {
    std::string name;
    std::string colour;
    std::vector<std::uint32_t> counts;
    std::vector<bool> valid;  // one per count
    std::vector<bool> busy;   // one per count; none: not known
};
std::string pass_counts_svg(const std::vector<CountSeries>& series);

// Frame-time distributions overlaid as step lines, as the share of each one's frames per width
// of its narrowest bin, on a log axis.
struct DistributionSeries {
    std::string name;
    std::string colour;
    const FrameHistogram* histogram;
};
std::string distributions_svg(const std::vector<DistributionSeries>& series, double right_ms);

}  // namespace results
