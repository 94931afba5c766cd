// What every bench program shares: the test picture, the thread's own processor clock, and the
// rounds of short slices in which loops measured side by side take turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
inline constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;
// Frames of each slice that are not measured: the loop's window and caches come in first.
inline constexpr int kWarmFrames = 3;

// An 800 x 600 RGB555 picture of noise, the same in every run and every program.
std::vector<std::uint16_t> test_frame();

// This thread's processor time in seconds: on a shared machine, time spent waiting for a
// processor is nobody's cost.
double thread_seconds();

// TESKARN_LIMIT_ROUNDS, or `fallback` when it is unset or not a positive number.
int rounds_from_environment(int fallback);

// TESKARN_LIMIT_SLICE_MS in seconds, or `fallback` when unset or not a positive number.
double slice_seconds_from_environment(double fallback);

// Whether the loop `name` is to run: TESKARN_LIMIT_LOOPS, when set, lists the prefixes of the
// loops wanted, comma-separated ("floor_frame,ours"); unset, every loop runs.
bool loop_wanted(const std::string& name);

// One contender of a side-by-side run.
struct Loop {
    std::string name;
    std::function<void(bool)> show;  // brought forward (true) or put away (false); may be empty
    std::function<bool()> frame;     // one frame; false: stop (the window was closed)
    std::function<void()> finish;    // at the end of a slice: the last frame onto the window
    double seconds = 0;
    long frames = 0;
    // The running thread's processor time over the slices: what the loop's own thread spends on
    // a frame, which the load elsewhere moves far less than the frames it makes.
    double thread_seconds = 0;
    double thread_us_per_frame() const { return frames > 0 ? thread_seconds * 1e6 / frames : 0; }
    std::vector<double> slice_rates = {};  // frames per second of each slice, round by round
    double per_6000ms() const { return seconds > 0 ? frames * 6.0 / seconds : 0; }
};

// A loop against a reference loop of the same run, round by round: the ratio of their slices'
// rates in each round (neighbouring slices see the same load), the median and quartiles of
// those. A burst of load elsewhere on a shared machine moves a round or two, not the median.
struct RoundRatio {
    double median = 0;
    double low = 0;   // first quartile
    double high = 0;  // third quartile
};
RoundRatio round_ratio(const Loop& loop, const Loop& reference);

// Runs every loop for `slice_seconds` (after kWarmFrames unmeasured), round after round, so
// that the load of a shared machine falls on all of them alike. Each round starts one loop
// further on, so that no loop always follows the same one (whatever a loop leaves behind, a
// thread still looking for work or frames the server has not copied yet, falls on every other
// loop in turn). A loop's figure is its frames over its slices' wall time. False when a frame
// said stop.
bool run_rounds(std::vector<Loop>& loops, int round_count, double slice_seconds);

// The loop named `name`, or null.
const Loop* find_loop(const std::vector<Loop>& loops, const std::string& name);

}  // namespace bench
