/*
 * Runs one timed pass of drawing and presenting frames and summarises its frame times.
 * run_measured_pass pairs the frame clock (host::time_get_time, in ms) with the steady clock at
 * the start and at the end. It loops until the frame clock reaches the deadline, storing each
 * frame's draw, present and whole-frame nanoseconds in FrameTimes' preallocated arrays while room
 * lasts. Afterwards each series is copied into the scratch array for summarise_ns, which reorders
 * what it is given, and the frame times are put into histogram bins.
 */
#include "score_pass.h"

#include <algorithm>
#include <chrono>

#include "app/frame_services.h"
#include "host/host.h"
#include "screens/title_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to 0 to 0xFFFFFFFF ns (about 4.29 s), so a longer interval is stored as the maximum
// instead of wrapping.
std::uint32_t ns_between(Clock::time_point a, Clock::time_point b) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
    return ns < 0 ? 0 : ns > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ns);
}

// The frame clock read with the monotonic clock's reading at the same moment: the frame clock
// between two monotonic readings close together (a reading interrupted by the scheduler is
// taken again), and their middle.
constexpr auto kPairWindow = std::chrono::microseconds(100);
constexpr int kPairTries = 20;

struct ClockPair {
    std::uint32_t frame_ms = 0;
    Clock::time_point monotonic;
};

ClockPair read_clocks() {
    ClockPair best;
    // Up to kPairTries tries: the narrowest gap between the two steady readings wins, and a gap of
    // kPairWindow or less stops early. With gaps of 300 then 80 microseconds, the second is kept
    // and ends the loop.
    Clock::duration narrowest = Clock::duration::max();
    for (int i = 0; i < kPairTries; ++i) {
        const Clock::time_point before = Clock::now();
        const std::uint32_t ms = host::time_get_time();
        const Clock::time_point after = Clock::now();
        if (after - before < narrowest) {
            narrowest = after - before;
            // The monotonic moment is the middle of the two readings around the frame clock read.
            best = {ms, before + (after - before) / 2};
        }
        if (narrowest <= kPairWindow) break;
    }
    return best;
}

}  // namespace

// All four arrays have the same length, so scratch can take a copy of any series.
FrameTimes::FrameTimes(std::size_t capacity)
    : draw_ns(capacity), present_ns(capacity), frame_ns(capacity), scratch(capacity) {}

std::size_t frame_capacity_for(std::uint32_t pass_ms) {
    // 64 frames per millisecond plus 64: a 6000 ms pass has room for 384064 frames, and frames
    // beyond that are counted but not timed.
    return static_cast<std::size_t>(pass_ms) * 64 + 64;
}

TimeSummary summarise_ns(std::uint32_t* values, std::size_t n) {
    TimeSummary s;
    if (n == 0) return s;
    // The lower middle: for n = 4 the index is 1.
    const std::size_t median = (n - 1) / 2;
    // Nearest rank: the smallest value that at least 99 % of the frames do not exceed.
    const std::size_t p99 = (n * 99 + 99) / 100 - 1;
    // For n = 200 the p99 index is (19800 + 99) / 100 - 1 = 197, the 198th smallest value; for n =
    // 1 it is 0. nth_element reorders `values` in place.
    std::nth_element(values, values + median, values + n);
    s.median_us = values[median] / 1000.0;
    std::nth_element(values, values + p99, values + n);
    s.p99_us = values[p99] / 1000.0;
    return s;
}

std::vector<std::uint32_t> frame_histogram(const std::uint32_t* frame_ns, std::size_t n) {
    std::vector<std::uint32_t> counts(kFrameHistogramBins, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // upper_bound gives the first edge above `us`, so a time equal to an edge falls in the
        // next bin, and a time above every edge gets the index equal to the number of edges, which
        // counts must also have room for.
        const std::uint32_t us = frame_ns[i] / 1000;
        const auto* edge = std::upper_bound(std::begin(kHistogramUpperEdgesUs),
                                            std::end(kHistogramUpperEdgesUs), us);
        ++counts[static_cast<std::size_t>(edge - std::begin(kHistogramUpperEdgesUs))];
    }
    return counts;
}

int run_measured_pass(std::uint32_t pass_ms, FrameTimes& times, PassResult& result,
                      FrameDrawer draw_frame) {
    // With no drawer given, the pass draws the title scene.
    if (draw_frame == nullptr) draw_frame = draw_title_frame;
    result = PassResult{};
    // Cleared so that a pass ending with -1 leaves no stale frame count.
    times.recorded = 0;
    const std::size_t capacity = times.capacity();
    std::uint32_t* draw = times.draw_ns.data();
    std::uint32_t* present = times.present_ns.data();
    std::uint32_t* frame = times.frame_ns.data();

    const ClockPair start = read_clocks();
    const std::uint32_t t = start.frame_ms;
    const std::uint32_t deadline = t + pass_ms;
    // The deadline is on the 32-bit frame clock; if t + pass_ms overflows it is below t, and the
    // pass is refused before any frame is drawn.
    if (deadline < t) return -1;  // the clock would wrap within the pass
    std::uint32_t count = 0;
    std::size_t recorded = 0;
    // The clock is read before each frame, so the last frame may finish after the deadline and
    // frame_clock_ms can exceed pass_ms.
    while (host::time_get_time() < deadline) {
        ++count;
        const Clock::time_point a = Clock::now();
        draw_frame();
        const Clock::time_point b = Clock::now();
        // A failed present ends the pass at once with -1.
        if (present_full_frame(1) == -1) return -1;
        const Clock::time_point c = Clock::now();
        // Frames past the capacity are counted but not timed, so timed_frames can be less than
        // frames.
        if (recorded < capacity) {
            draw[recorded] = ns_between(a, b);
            present[recorded] = ns_between(b, c);
            frame[recorded] = ns_between(a, c);
            ++recorded;
        }
    }
    end_full_frames();
    // The pass's length by both clocks.
    const ClockPair stop = read_clocks();
    // Unsigned subtraction gives the elapsed milliseconds even if the frame clock wrapped after
    // the deadline check.
    result.frame_clock_ms = stop.frame_ms - t;
    result.monotonic_ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(stop.monotonic - start.monotonic)
            .count());
    times.recorded = recorded;
    result.frames = count;
    result.timed_frames = recorded;
    std::uint32_t* scratch = times.scratch.data();
    // Each series is summarised from a copy, so the recorded arrays keep frame order for the
    // histogram and for the frame-time chart.
    auto summary = [&](const std::uint32_t* values) {
        std::copy(values, values + recorded, scratch);
        return summarise_ns(scratch, recorded);
    };
    result.draw = summary(draw);
    result.present = summary(present);
    result.frame = summary(frame);
    result.histogram = frame_histogram(frame, recorded);
    return 0;
}
