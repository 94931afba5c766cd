#include "score_pass.h"

#include <algorithm>
#include <chrono>

#include "app/frame_services.h"
#include "host/host.h"
#include "screens/title_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t ns_between(Clock::time_point a, Clock::time_point b) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
    return ns < 0 ? 0 : ns > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ns);
}

}  // namespace

FrameTimes::FrameTimes(std::size_t capacity)
    : draw_ns(capacity), present_ns(capacity), frame_ns(capacity), scratch(capacity) {}

std::size_t frame_capacity_for(std::uint32_t pass_ms) {
    return static_cast<std::size_t>(pass_ms) * 64 + 64;
}

TimeSummary summarise_ns(std::uint32_t* values, std::size_t n) {
    TimeSummary s;
    if (n == 0) return s;
    const std::size_t median = (n - 1) / 2;
    // Nearest rank: the smallest value that at least 99 % of the frames do not exceed.
    const std::size_t p99 = (n * 99 + 99) / 100 - 1;
    std::nth_element(values, values + median, values + n);
    s.median_us = values[median] / 1000.0;
    std::nth_element(values, values + p99, values + n);
    s.p99_us = values[p99] / 1000.0;
    return s;
}

int run_measured_pass(std::uint32_t pass_ms, FrameTimes& times, PassResult& result) {
    result = PassResult{};
    times.recorded = 0;
    const std::size_t capacity = times.capacity();
    std::uint32_t* draw = times.draw_ns.data();
    std::uint32_t* present = times.present_ns.data();
    std::uint32_t* frame = times.frame_ns.data();

    const std::uint32_t t = host::time_get_time();
    const std::uint32_t deadline = t + pass_ms;
    if (deadline < t) return -1;  // the clock would wrap within the pass
    std::uint32_t count = 0;
    std::size_t recorded = 0;
    while (host::time_get_time() < deadline) {
        ++count;
        const Clock::time_point a = Clock::now();
        draw_title_frame();
        const Clock::time_point b = Clock::now();
        if (present_full_frame(1) == -1) return -1;
        const Clock::time_point c = Clock::now();
        if (recorded < capacity) {
            draw[recorded] = ns_between(a, b);
            present[recorded] = ns_between(b, c);
            frame[recorded] = ns_between(a, c);
            ++recorded;
        }
    }
    end_full_frames();
    times.recorded = recorded;
    result.frames = count;
    result.timed_frames = recorded;
    std::uint32_t* scratch = times.scratch.data();
    auto summary = [&](const std::uint32_t* values) {
        std::copy(values, values + recorded, scratch);
        return summarise_ns(scratch, recorded);
    };
    result.draw = summary(draw);
    result.present = summary(present);
    result.frame = summary(frame);
    return 0;
}
