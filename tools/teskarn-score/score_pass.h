// One measurement pass of the benchmark's frame: draw_title_frame, then present_full_frame, counted
// until the pass time has gone by on the program's clock, exactly as the title scene counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// Per-frame times in nanoseconds, allocated before the pass so that the loop allocates nothing.
struct FrameTimes {
    std::vector<std::uint32_t> draw_ns;
    std::vector<std::uint32_t> present_ns;
    std::vector<std::uint32_t> frame_ns;
    std::vector<std::uint32_t> scratch;  // summaries reorder this, so the frames keep their order
    std::size_t recorded = 0;            // frames past the capacity are counted but not timed

    explicit FrameTimes(std::size_t capacity);
    std::size_t capacity() const { return draw_ns.size(); }
};

struct TimeSummary {
    double median_us = 0;
    double p99_us = 0;
};

// The frame-time histogram every pass records: bin i holds the frames of at least the upper
// edge of bin i - 1 (0 for the first) and less than its own; the last bin has no upper edge.
// Fixed, so that the histograms of any two results files can be laid over each other.
inline constexpr std::uint32_t kHistogramUpperEdgesUs[] = {
    500,  1000,  1500,  2000,  2500,  3000,  4000,  5000,  6000,
    8000, 10000, 12000, 15000, 20000, 25000, 33000, 50000, 100000};
inline constexpr std::size_t kFrameHistogramBins = std::size(kHistogramUpperEdgesUs) + 1;

// The histogram of the first `n` frame times in ns.
std::vector<std::uint32_t> frame_histogram(const std::uint32_t* frame_ns, std::size_t n);

struct PassResult {
    std::uint32_t frames = 0;
    std::size_t timed_frames = 0;
    TimeSummary draw;
    TimeSummary present;
    TimeSummary frame;                     // draw and present together
    std::vector<std::uint32_t> histogram;  // kFrameHistogramBins counts of the timed frames
    // The pass's length by the program's frame clock and by the monotonic clock.
    std::uint32_t frame_clock_ms = 0;
    std::uint64_t monotonic_ns = 0;
    std::string date;  // when the pass ended: ISO 8601 with the offset (app/result_date.h)
};

// Room for every frame of a pass of `pass_ms` at up to 64 frames per millisecond.
std::size_t frame_capacity_for(std::uint32_t pass_ms);

// Draws one frame of the pass into the back buffer.
using FrameDrawer = void (*)();

// Runs one pass of frames drawn by `draw` (the title scene's); 0, or -1 when the window was
// closed under it (present_frame saw the quit).
int run_measured_pass(std::uint32_t pass_ms, FrameTimes& times, PassResult& result,
                      FrameDrawer draw = nullptr);

// Median and 99th percentile (nearest rank) of the first `n` values; reorders them.
TimeSummary summarise_ns(std::uint32_t* values, std::size_t n);
