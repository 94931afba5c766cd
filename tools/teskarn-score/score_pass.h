// One measurement pass of the benchmark's frame: draw_title_frame, then present_full_frame, counted
// until the pass time has gone by on the program's clock, exactly as the title scene counts.
#pragma once

#include <cstddef>
#include <cstdint>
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

struct PassResult {
    std::uint32_t frames = 0;
    std::size_t timed_frames = 0;
    TimeSummary draw;
    TimeSummary present;
    TimeSummary frame;  // draw and present together
};

// Room for every frame of a pass of `pass_ms` at up to 64 frames per millisecond.
std::size_t frame_capacity_for(std::uint32_t pass_ms);

// Runs one pass; 0, or -1 when the window was closed under it (present_frame saw the quit).
int run_measured_pass(std::uint32_t pass_ms, FrameTimes& times, PassResult& result);

// Median and 99th percentile (nearest rank) of the first `n` values; reorders them.
TimeSummary summarise_ns(std::uint32_t* values, std::size_t n);
