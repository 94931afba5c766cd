/*
 * Shared bench helpers: a repeatable noise picture, the calling thread's processor clock, limits
 * read from the environment, and a runner that gives each loop timed slices in rotation.
 * run_rounds fills each Loop's totals and appends one rate per slice, so the i-th entries of
 * different loops come from the same round; round_ratio pairs them by that index, and find_loop
 * only looks loops up afterwards.
 */
#include "bench_support.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace bench {

std::vector<std::uint16_t> test_frame() {
    std::vector<std::uint16_t> frame(kPixels);
    std::uint32_t seed = 12345;
    for (auto& p : frame) {
        // A fixed-seed linear congruential step; bits 16 to 30 become each 15-bit pixel, so every
        // call yields the same picture.
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint16_t>((seed >> 16) & 0x7FFF);
    }
    return frame;
}

double thread_seconds() {
    timespec ts{};
    // Processor time of this thread only, so time spent descheduled is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int rounds_from_environment(int fallback) {
    const char* v = std::getenv("TESKARN_LIMIT_ROUNDS");
    // atoi gives 0 for text that is not a number, which falls back just as an unset variable does.
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

double slice_seconds_from_environment(double fallback) {
    const char* v = std::getenv("TESKARN_LIMIT_SLICE_MS");
    const int ms = v != nullptr ? std::atoi(v) : 0;
    return ms > 0 ? ms / 1000.0 : fallback;
}

bool loop_wanted(const std::string& name) {
    const char* v = std::getenv("TESKARN_LIMIT_LOOPS");
    if (v == nullptr || v[0] == '\0') return true;
    const std::string list = v;
    // start <= size lets the loop reach a final empty entry; empty entries match nothing, and each
    // entry is a prefix, so "ours" matches "ours_fast".
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start && name.compare(0, comma - start, list, start, comma - start) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

bool run_rounds(std::vector<Loop>& loops, int round_count, double slice_seconds) {
    using Clock = std::chrono::steady_clock;
    const auto slice =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(slice_seconds));
    const std::size_t n = loops.size();
    for (int r = 0; r < round_count; ++r) {
        for (std::size_t k = 0; k < n; ++k) {
            // Round r starts at loop r mod n: with 3 loops, round 1 runs loops 1, 2, 0.
            Loop& l = loops[(static_cast<std::size_t>(r) + k) % n];
            if (l.show) l.show(true);
            for (int warm = 0; warm < kWarmFrames; ++warm) {
                if (!l.frame()) return false;
            }
            const double thread_start = thread_seconds();
            const Clock::time_point start = Clock::now();
            const Clock::time_point end = start + slice;
            long frames = 0;
            Clock::time_point now = start;
            while (now < end) {
                if (!l.frame()) return false;
                ++frames;
                // The clock is read only after each frame, so a slice can run one frame past its
                // end.
                now = Clock::now();
            }
            if (l.finish) {
                l.finish();
                // The finishing call counts toward the slice's wall time and thread time.
                now = Clock::now();
            }
            l.thread_seconds += thread_seconds() - thread_start;
            const double seconds = std::chrono::duration<double>(now - start).count();
            l.seconds += seconds;
            l.frames += frames;
            // One rate per slice per round, so index i of every loop's slice_rates belongs to
            // round i.
            l.slice_rates.push_back(seconds > 0 ? frames / seconds : 0);
            if (l.show) l.show(false);
        }
    }
    return true;
}

RoundRatio round_ratio(const Loop& loop, const Loop& reference) {
    std::vector<double> ratios;
    const std::size_t n = std::min(loop.slice_rates.size(), reference.slice_rates.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (reference.slice_rates[i] > 0)
            ratios.push_back(loop.slice_rates[i] / reference.slice_rates[i]);
    }
    // With no round where the reference's rate is positive, every figure is 0.
    if (ratios.empty()) return {};
    std::sort(ratios.begin(), ratios.end());
    auto at = [&ratios](double q) {
        // Nearest-rank quantiles: with 5 ratios the median is index 2 and the quartiles are
        // indices 1 and 3.
        return ratios[static_cast<std::size_t>(q * static_cast<double>(ratios.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.25), at(0.75)};
}

const Loop* find_loop(const std::vector<Loop>& loops, const std::string& name) {
    for (const Loop& l : loops) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

}  // namespace bench
