// teskarn-score --report: one self-contained HTML page of a run, with its charts drawn as
// inline SVG, so that it can be opened anywhere and passed on as one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "score_pass.h"
#include "score_report.h"

// One measured pass as the page shows it: its count and the times of its timed frames, in the
// order they were drawn.
struct ReportPass {
    PassResult result;
    std::vector<std::uint32_t> draw_ns;
    std::vector<std::uint32_t> present_ns;
};

// Nearest rank: the smallest value that at least `percent` % of `values` do not exceed; 0 for
// no values.
std::uint32_t percentile_ns(std::vector<std::uint32_t> values, unsigned percent);

// `text` with the characters that mean something in HTML replaced by their references.
std::string html_escape(const std::string& text);

// Charts hold at most this many points; longer passes keep the slowest frame of each bucket.
inline constexpr std::size_t kMaxChartPoints = 2000;

// The histogram's bars: kHistogramBins equal bins from 0 to `top_ns` (a frame of exactly
// `top_ns` is in the last), and the frames slower than that counted apart.
inline constexpr std::size_t kHistogramBins = 40;
struct HistogramBins {
    std::uint32_t top_ns = 0;
    std::vector<std::size_t> counts;  // kHistogramBins
    std::size_t over = 0;
    std::uint32_t slowest_over_ns = 0;
};
HistogramBins histogram_bins(const std::vector<std::uint32_t>& frames_ns, std::uint32_t top_ns);
// Where bin `bin` starts (bin kHistogramBins: where the last ends), in ns.
std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin);

// The page: the run's header, every pass's score, and the last pass's frame times as a stacked
// chart, a histogram and a table of percentiles.
std::string html_report(const RunInfo& info, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes);

// Writes `text` to `path` through a temporary file beside it, so that a failed write leaves no
// half page; false with one line in `error`.
bool write_report_file(const std::string& path, const std::string& text, std::string& error);
