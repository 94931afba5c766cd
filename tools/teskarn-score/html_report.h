// teskarn-score's HTML pages: the report of a run (--report) and the comparison of two results
// files. Each is one self-contained page, its charts inline SVG, no script, nothing fetched, so
// that it opens anywhere and is passed on as one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pass_checks.h"
#include "report_stats.h"
#include "results/compare.h"
#include "run_description.h"
#include "score_pass.h"

// One measured pass as the report shows it: its count, its checks and the times of its timed
// frames, in the order they were drawn.
struct ReportPass {
    PassResult result;
    PassValidity validity;
    std::vector<std::uint32_t> draw_ns;
    std::vector<std::uint32_t> present_ns;
};

// `text` with the characters that mean something in HTML replaced by their references.
std::string html_escape(const std::string& text);

// The histogram of frame times on the report page: kHistogramBins equal bins from 0 to `top_ns`
// (a frame of exactly `top_ns` is in the last), and the frames slower than that counted apart.
inline constexpr std::size_t kHistogramBins = 100;
struct HistogramBins {
    std::uint32_t top_ns = 0;
    std::vector<std::size_t> counts;  // kHistogramBins
    std::size_t over = 0;
    std::uint32_t slowest_over_ns = 0;
};
HistogramBins histogram_bins(const std::vector<std::uint32_t>& frames_ns, std::uint32_t top_ns);
// Where bin `bin` starts (bin kHistogramBins: where the last ends), in ns.
std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin);

// The frame-time chart cuts the last pass into buckets of equal time: one per
// kFramesPerChartBucket frames, so that a bucket's 99th percentile is not simply its slowest
// frame, but no fewer than kMinChartBuckets (nor more than the frames) and no more than
// kMaxChartBuckets.
inline constexpr std::size_t kFramesPerChartBucket = 100;
inline constexpr std::size_t kMinChartBuckets = 30;
inline constexpr std::size_t kMaxChartBuckets = 200;
std::size_t chart_buckets(std::size_t frames);

// The report page: the description as a table, every pass's score beside its validity (with
// several passes, a chart of the counts with their mean and spread), then the last pass's frame
// times over the pass, their histogram and their percentiles.
std::string html_report(const Description& description, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes);

// A frame-time distribution as a results file keeps it: counts between ascending bin edges in
// ms (edges_ms.size() == counts.size() + 1).
struct FrameHistogram {
    std::vector<double> edges_ms;
    std::vector<std::uint64_t> counts;
};

struct ComparedPass {
    std::uint32_t frames = 0;
    bool valid = true;
    bool busy = false;
};

// One side of a comparison: the file's name, its description, its passes and the frame times
// of all its passes together (empty edges: the file holds none).
struct ComparedFile {
    std::string name;
    Description description;
    std::vector<ComparedPass> passes;
    FrameHistogram frame_times;
};

// `named` as one side of the comparison page: its description in the groups' order, every pass
// with whether it counted, and the frame times of its counted passes summed into one histogram
// (none when the run records none, as 1.0.0's files).
ComparedFile compared_side(const results::NamedRun& named);

// The comparison page: both descriptions side by side with the rows that differ marked, the
// counts of both files' passes, and their frame-time distributions overlaid.
std::string html_compare_report(const ComparedFile& a, const ComparedFile& b);

// Writes `text` to `path` through a temporary file beside it, so that a failed write leaves no
// half page; false with one line in `error`.
bool write_report_file(const std::string& path, const std::string& text, std::string& error);
