/*
 * Works out the numbers behind the report's charts from lists of frame times in nanoseconds.
 * frame_timeline places each frame in a bucket by its start time on a clock made of the summed
 * frame times, then gives each bucket percentiles through permille_ns. chart_buckets chooses how
 * many buckets to use, and the histogram and axis functions are independent of each other.
 */
#include "results/chart_figures.h"

#include <algorithm>
#include <cmath>

namespace results {

// Takes the values by copy because nth_element reorders them.
std::uint32_t permille_ns(std::vector<std::uint32_t> values, unsigned permille) {
    if (values.empty()) return 0;
    const std::size_t n = values.size();
    // For 7 values at 990, rank (6930 + 999) / 1000 = 7 picks the slowest value. For 10 values at
    // 500 the rank is 5. A permille of 0 gives rank 0, which the clamp raises to 1, the smallest
    // value.
    std::size_t rank = (n * permille + 999) / 1000;  // 1-based, rounded up
    rank = std::clamp<std::size_t>(rank, 1, n);
    std::nth_element(values.begin(), values.begin() + (rank - 1), values.end());
    return values[rank - 1];
}

std::uint32_t percentile_ns(std::vector<std::uint32_t> values, unsigned percent) {
    return permille_ns(std::move(values), percent * 10);
}

FrameTimeline frame_timeline(const std::vector<std::uint32_t>& frames_ns, std::size_t count,
                             std::uint32_t top_ns) {
    FrameTimeline t;
    if (frames_ns.empty() || count == 0) return t;
    std::uint64_t total = 0;
    for (const std::uint32_t ns : frames_ns) total += ns;
    t.length_s = total / 1e9;
    t.bucket_s = t.length_s / static_cast<double>(count);
    std::vector<std::vector<std::uint32_t>> members(count);
    std::uint64_t start = 0;
    for (const std::uint32_t ns : frames_ns) {
        // A bucket is chosen by start time. Frames of 10, 10 and 20 ns with 4 buckets (total 40)
        // start at 0, 10 and 20 and fall in buckets 0, 1 and 2, leaving bucket 3 empty. When every
        // time is 0, all frames go to bucket 0.
        const std::uint64_t at = total == 0 ? 0 : start * count / total;
        members[std::min<std::uint64_t>(at, count - 1)].push_back(ns);
        start += ns;
    }
    t.buckets.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint32_t>& m = members[i];
        TimeBucket& b = t.buckets[i];
        b.frames = m.size();
        if (m.empty()) continue;
        b.median_ns = permille_ns(m, 500);
        b.p99_ns = permille_ns(m, 990);
        b.worst_ns = *std::max_element(m.begin(), m.end());
        b.over_top = static_cast<std::size_t>(
            std::count_if(m.begin(), m.end(), [&](std::uint32_t ns) { return ns > top_ns; }));
    }
    return t;
}

double tick_step(double top, int most) {
    if (!(top > 0) || most < 1) return 1;
    // For top 73 and most 5, 73 / 5 = 14.6 gives power 10. Step 10 needs 7.3 steps, so the answer
    // is 20, which needs 3.65.
    const double power = std::pow(10.0, std::floor(std::log10(top / most)));
    // Rounding may leave top / most a hair under a power of ten: 10 times it is then the answer.
    for (const double m : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        const double step = m * power;
        if (top / step <= most * (1 + 1e-9)) return step;
    }
    return 20 * power;
}

int tick_decimals(double step) {
    if (!(step > 0) || step >= 1 - 1e-9) return 0;
    // A step of 0.2 gives ceil(0.699) = 1 decimal, and 0.05 gives ceil(1.301) = 2.
    return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

double log_axis_top(std::size_t most) {
    double top = 10;
    while (top < static_cast<double>(most)) top *= 10;
    return top;
}

double log_bar_height(std::size_t count, double top, double height) {
    if (count == 0) return 0;
    // With top 10 and height 100, one frame is 100 · log10(2) / log10(20) ≈ 23.1 tall. The clamp
    // caps any count above `top`.
    const double h = height * std::log10(count / kLogFloor) / std::log10(top / kLogFloor);
    return std::clamp(h, 0.0, height);
}

HistogramBins histogram_bins(const std::vector<std::uint32_t>& frames_ns, std::uint32_t top_ns) {
    HistogramBins h;
    h.top_ns = top_ns;
    h.counts.assign(kChartHistogramBins, 0);
    for (const std::uint32_t ns : frames_ns) {
        if (ns > top_ns) {
            ++h.over;
            h.slowest_over_ns = std::max(h.slowest_over_ns, ns);
        } else if (top_ns == 0) {
            ++h.counts[0];
        } else {
            // With a top of 1000, 995 ns lands in bin 99, and 1000 ns gives 100, which the min
            // puts in bin 99 too.
            const std::uint64_t bin = std::uint64_t{ns} * kChartHistogramBins / top_ns;
            ++h.counts[std::min<std::uint64_t>(kChartHistogramBins - 1, bin)];
        }
    }
    return h;
}

std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin) {
    return static_cast<std::uint32_t>(std::uint64_t{h.top_ns} * bin / kChartHistogramBins);
}

std::size_t chart_buckets(std::size_t frames) {
    const std::size_t wanted =
        std::clamp(frames / kFramesPerChartBucket, kMinChartBuckets, kMaxChartBuckets);
    return std::min(wanted, frames);
}

}  // namespace results
