/*
 * Draws the two charts of a single pass: its frame times over the pass and its histogram on a log
 * count axis. The timeline scales every time against top_ns and pins slower frames to the top
 * edge, where stall marks show them; the bands, the median steps and the marks all divide the
 * plot's width evenly among the buckets. The histogram gives each bin an equal bar and, after one
 * empty slot, a bar for the frames past its range, and ticks its ms axis across the bins alone.
 */
#include <algorithm>
#include <cmath>

#include "results/svg_chart.h"
#include "results/svg_charts.h"

namespace results {
namespace {

using namespace svg;

double frame_y(std::uint32_t ns, std::uint32_t top_ns) {
    // A top_ns of 0 puts every frame at the top edge; 8 ms against a 16 ms top gives f = 0.5 and y
    // = 274 − 120 = 154.
    const double f = top_ns == 0 ? 1.0 : std::min(1.0, ns / double(top_ns));
    return kPlotBottom - kPlotHeight * f;
}

constexpr const char* kWorstBand = "#c6dbef";
constexpr const char* kP99Band = "#6baed6";
constexpr const char* kMedianLine = "#08306b";
constexpr const char* kStall = "#d62728";
constexpr const char* kBar = "#264653";
constexpr const char* kOverBar = "#e76f51";

// A band between two values per bucket, as steps, one polygon per run of buckets with frames.
std::string band(const FrameTimeline& t, std::uint32_t top_ns, const char* cls, const char* fill,
                 std::uint32_t TimeBucket::*lower, std::uint32_t TimeBucket::*upper) {
    std::string svg;
    // Callers pass a timeline with buckets; with none this would divide by zero.
    const double w = kPlotWidth / static_cast<double>(t.buckets.size());
    for (std::size_t i = 0; i < t.buckets.size();) {
        if (t.buckets[i].frames == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < t.buckets.size() && t.buckets[end].frames != 0) ++end;
        std::string up, down;
        for (std::size_t k = i; k < end; ++k) {
            const double x0 = kPlotLeft + w * k, x1 = x0 + w;
            // up traces the upper value left to right, two points for each bucket.
            up += px(x0) + "," + px(frame_y(t.buckets[k].*upper, top_ns)) + " " + px(x1) + "," +
                  px(frame_y(t.buckets[k].*upper, top_ns)) + " ";
            // down is built by prepending, so it runs right to left and closes the polygon back
            // along the lower value.
            down = px(x1) + "," + px(frame_y(t.buckets[k].*lower, top_ns)) + " " + px(x0) + "," +
                   px(frame_y(t.buckets[k].*lower, top_ns)) + " " + down;
        }
        // Drops the trailing space left by the first bucket's points, which end the string.
        down.pop_back();
        svg += "<polygon class=\"" + std::string(cls) + "\" fill=\"" + fill + "\" points=\"" + up +
               down + "\"/>\n";
        i = end;
    }
    return svg;
}

}  // namespace

std::string ms_text(std::uint32_t ns) {
    // 1234567 ns gives "1.235".
    return fixed(ns / 1e6, 3);
}

std::string frame_time_svg(const FrameTimeline& t, std::uint32_t top_ns) {
    const int height = static_cast<int>(kPlotBottom) + 62;
    std::string svg = svg::open("frames", height,
                                " data-buckets=\"" + std::to_string(t.buckets.size()) +
                                    "\" data-top-ms=\"" + ms_text(top_ns) + "\"");
    svg += y_axis(linear_ticks(0, top_ns / 1e6), 0, top_ns / 1e6, "ms", false);
    if (!t.buckets.empty()) {
        // The worst band goes down first, so the 99th-percentile band covers it where they meet.
        svg +=
            band(t, top_ns, "worst-band", kWorstBand, &TimeBucket::p99_ns, &TimeBucket::worst_ns);
        svg += band(t, top_ns, "p99-band", kP99Band, &TimeBucket::median_ns, &TimeBucket::p99_ns);
        // The median as steps; a bucket without frames (inside a long frame) breaks the line.
        const double w = kPlotWidth / static_cast<double>(t.buckets.size());
        std::string d;
        bool drawing = false;
        for (std::size_t k = 0; k < t.buckets.size(); ++k) {
            // The next bucket with frames starts a new subpath with M instead of joining this one
            // with L.
            if (t.buckets[k].frames == 0) {
                drawing = false;
                continue;
            }
            const std::string y = px(frame_y(t.buckets[k].median_ns, top_ns));
            // With 100 buckets (w = 7.24), bucket 3 draws a step from x 81.7 to 89.0.
            d += (drawing ? "L" : "M") + px(kPlotLeft + w * k) + " " + y + "H" +
                 px(kPlotLeft + w * (k + 1));
            drawing = true;
        }
        svg += "<path class=\"median\" fill=\"none\" stroke=\"" + std::string(kMedianLine) +
               "\" stroke-width=\"1.5\" d=\"" + d + "\"/>\n";

        // The buckets holding frames above the scale, each a mark at the top edge; the slowest
        // are labelled first, and a label goes where no other is near.
        std::vector<std::size_t> stalls;
        for (std::size_t k = 0; k < t.buckets.size(); ++k)
            if (t.buckets[k].over_top > 0) stalls.push_back(k);
        // Slowest first, ties kept in time order, so the slowest stalls claim their labels before
        // the marks near them.
        std::stable_sort(stalls.begin(), stalls.end(), [&](std::size_t a, std::size_t b) {
            return t.buckets[a].worst_ns > t.buckets[b].worst_ns;
        });
        std::vector<double> labelled;
        svg += "<g class=\"stalls\" fill=\"" + std::string(kStall) + "\" font-size=\"11\">\n";
        for (const std::size_t k : stalls) {
            const TimeBucket& b = t.buckets[k];
            const double x = kPlotLeft + w * (k + 0.5);
            // The bucket's time span: a 0.5 s bucket numbered 3 reads "1.50-2.00 s".
            const std::string when = fixed(t.bucket_s * k, 2) + "-" +
                                     fixed(t.bucket_s * (k + 1), 2) +
                                     " s: " + frames_text(b.over_top) + " over " + ms_text(top_ns) +
                                     " ms, the slowest " + ms_text(b.worst_ns) + " ms";
            svg += "<path class=\"stall\" data-ms=\"" + ms_text(b.worst_ns) + "\" data-frames=\"" +
                   std::to_string(b.over_top) + "\" d=\"M" + px(x) + " " + px(kPlotTop) +
                   "l-4 -7h8z\"><title>" + when + "</title></path>\n";
            // A label goes only where every label placed so far is at least kStallLabelGap away;
            // the mark and its tooltip are drawn in either case.
            const bool room = std::all_of(labelled.begin(), labelled.end(), [&](double other) {
                return std::fabs(other - x) >= kStallLabelGap;
            });
            if (room) {
                labelled.push_back(x);
                // Kept 22 px inside the plot so that the centred text stays within it.
                const double shown = std::clamp(x, kPlotLeft + 22.0, kPlotRight - 22.0);
                svg +=
                    text(shown, kPlotTop - 10, fixed(b.worst_ns / 1e6, 1), "middle", "stall-label");
            }
        }
        svg += "</g>\n";
    }
    // A pass of length 0 ticks against a right end of 1 instead of dividing by zero.
    svg += x_axis(linear_ticks(0, t.length_s), t.length_s > 0 ? t.length_s : 1,
                  "seconds into the pass");
    svg +=
        legend({{kMedianLine, "median", LegendItem::kLine},
                {kP99Band, "up to the 99th percentile", LegendItem::kBox},
                {kWorstBand, "up to the worst frame", LegendItem::kBox},
                {kStall, "over " + ms_text(top_ns) + " ms: the slowest, in ms", LegendItem::kMark}},
               kPlotBottom + 56);
    return svg + "</svg>\n";
}

std::string log_histogram_svg(const HistogramBins& h) {
    // The over bar's count counts too, so the axis fits it as well as every bin.
    std::size_t most = h.over;
    for (const std::size_t n : h.counts) most = std::max(most, n);
    const double top = log_axis_top(most);
    const int height = static_cast<int>(kPlotBottom) + 40;
    std::string svg = svg::open("histogram", height, " data-log-top=\"" + fixed(top, 0) + "\"");
    std::vector<Tick> decades;
    for (double d = 1; d <= top; d *= 10) decades.push_back({d, fixed(d, 0)});
    svg += y_axis(decades, kLogFloor, top, "frames (log)", true);
    // A slot for each bin, one empty slot, and one for the over bar: 18 bins give 724 / 20 = 36.2
    // px each.
    const double bar = kPlotWidth / (h.counts.size() + 2.0);
    auto rect = [&](const char* cls, const char* colour, double x, std::size_t n,
                    const std::string& title) {
        const double height_px = log_bar_height(n, top, kPlotHeight);
        return "<rect class=\"" + std::string(cls) + "\" data-frames=\"" + std::to_string(n) +
               "\" fill=\"" + colour + "\" x=\"" + px(x) + "\" y=\"" + px(kPlotBottom - height_px) +
               "\" width=\"" + px(bar - 1) + "\" height=\"" + px(height_px) + "\"><title>" + title +
               "</title></rect>\n";
    };
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        // An empty bin draws nothing, since a log axis has no place for 0.
        if (h.counts[i] == 0) continue;
        svg += rect("bin", kBar, kPlotLeft + i * bar, h.counts[i],
                    ms_text(histogram_bin_start_ns(h, i)) + "-" +
                        ms_text(histogram_bin_start_ns(h, i + 1)) +
                        " ms: " + frames_text(h.counts[i]));
    }
    if (h.over > 0) {
        // Escaped here because text() and the title insert their body as markup.
        const std::string over = "&gt; " + ms_text(h.top_ns) + " ms";
        // The slot after the bins is left empty, setting the over bar apart.
        const double x = kPlotLeft + (h.counts.size() + 1) * bar;
        svg += rect(
            "over", kOverBar, x, h.over,
            over + ": " + frames_text(h.over) + ", up to " + ms_text(h.slowest_over_ns) + " ms");
        svg += "<g font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n" +
               text(kPlotRight, kPlotBottom + 33, over, "end", "over") + "</g>\n";
    }
    // The bins' range in ms, ticked over the width of the bins alone.
    const double range_ms = h.top_ns / 1e6;
    // The ms ticks span the bins' width alone, so the over bar lies outside the scale.
    const double bins_width = bar * h.counts.size();
    svg += "<g class=\"x-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    if (range_ms > 0) {
        for (const Tick& t : linear_ticks(0, range_ms)) {
            const double x = kPlotLeft + bins_width * t.value / range_ms;
            svg += vline(x, kPlotBottom, kPlotBottom + 4, kAxisText);
            svg += text(x, kPlotBottom + 17, t.label, "middle", "tick");
        }
    }
    svg += text(kPlotLeft + bins_width / 2, kPlotBottom + 33, "frame time (ms)", "middle",
                "axis-title");
    // A base line under the bars instead of the full frame the other charts get.
    svg += hline(kPlotLeft, kPlotRight, kPlotBottom, "#999");
    svg += "</g>\n";
    return svg + "</svg>\n";
}

}  // namespace results
