// The figures behind the report's charts: percentiles, a pass cut into buckets of time, axis
// ticks and the log count axis. Plain numbers in, plain numbers out; the drawing is elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace results {

// Nearest rank: the smallest value that at least `permille` per mille of `values` do not
// exceed; 0 for no values. 999 is the 99.9th percentile.
std::uint32_t permille_ns(std::vector<std::uint32_t> values, unsigned permille);
// The same for a whole percent.
std::uint32_t percentile_ns(std::vector<std::uint32_t> values, unsigned percent);

// One stretch of a pass's time and the frames that started in it.
struct TimeBucket {
    std::size_t frames = 0;
    std::uint32_t median_ns = 0;
    std::uint32_t p99_ns = 0;
    std::uint32_t worst_ns = 0;
    std::size_t over_top = 0;  // frames slower than the timeline's top
};

// A pass cut into buckets of equal time. Frames were drawn back to back, so each starts where
// the one before it ended: the timeline's clock is the sum of the timed frames.
struct FrameTimeline {
    double length_s = 0;  // the sum of every frame's time
    double bucket_s = 0;  // each bucket's length
    std::vector<TimeBucket> buckets;
};

// `frames_ns` in the order drawn, cut into `count` buckets (none for no frames); a bucket's
// over_top counts its frames slower than `top_ns`.
FrameTimeline frame_timeline(const std::vector<std::uint32_t>& frames_ns, std::size_t count,
                             std::uint32_t top_ns);

// The step between axis ticks from 0 to `top`: 1, 2 or 5 times a power of ten, the smallest
// that needs at most `most` steps to pass `top`. 1 for a `top` that is not positive.
double tick_step(double top, int most);
// Decimals that print every multiple of `step` exactly: 0 for 1 or more, 1 for 0.1 to 0.5, ...
int tick_decimals(double step);

// The log count axis runs from kLogFloor (so that a bar of one frame still shows) up to a
// power of ten: the smallest that is `most` or more, and at least 10.
inline constexpr double kLogFloor = 0.5;
double log_axis_top(std::size_t most);
// The height of a bar of `count` frames on a log axis `height` tall up to `top`; 0 for none.
double log_bar_height(std::size_t count, double top, double height);

// The histogram of frame times on the report page: kChartHistogramBins equal bins from 0 to
// `top_ns` (a frame of exactly `top_ns` is in the last), and the frames slower than that counted
// apart.
inline constexpr std::size_t kChartHistogramBins = 100;
struct HistogramBins {
    std::uint32_t top_ns = 0;
    std::vector<std::size_t> counts;  // kChartHistogramBins
    std::size_t over = 0;
    std::uint32_t slowest_over_ns = 0;
};
HistogramBins histogram_bins(const std::vector<std::uint32_t>& frames_ns, std::uint32_t top_ns);
// Where bin `bin` starts (bin kChartHistogramBins: where the last ends), in ns.
std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin);

// The frame-time chart cuts the last pass into buckets of equal time: one per
// kFramesPerChartBucket frames, so that a bucket's 99th percentile is not simply its slowest
// frame, but no fewer than kMinChartBuckets (nor more than the frames) and no more than
// kMaxChartBuckets.
inline constexpr std::size_t kFramesPerChartBucket = 100;
inline constexpr std::size_t kMinChartBuckets = 30;
inline constexpr std::size_t kMaxChartBuckets = 200;
std::size_t chart_buckets(std::size_t frames);

}  // namespace results
