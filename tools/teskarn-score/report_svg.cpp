/*
 * Writes the report's four charts as standalone SVG text: frame times across a pass, a log-scaled
 * histogram of frame times, frame counts per pass with their mean and spread, and several files'
 * frame-time distributions on a shared log scale. Every chart is built from the same pieces:
 * svg_open, the y_axis and x_axis helpers fed by linear_ticks, and legend. All of them place their
 * marks in the plot rectangle from kPlotLeft/kPlotTop to kPlotRight/kPlotBottom. Coordinates go
 * out with one decimal through px. pass_counts_svg and distributions_svg return an empty string
 * when there is nothing to plot; the other two always return a whole <svg> element.
 */
#include "report_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPlotWidth = kPlotRight - kPlotLeft;
constexpr double kPlotBottom = kPlotTop + kPlotHeight;
// The tick count handed to tick_step for every linear axis built by linear_ticks.
constexpr int kMostTicks = 6;
constexpr const char* kGrid = "#ddd";
constexpr const char* kAxisText = "#444";

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string px(double v) {
    return fixed(v, 1);
}

// Singular only for exactly one, so 0 gives "0 frames".
std::string frames_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// `extra` is pasted raw inside the opening tag, so it must begin with a space, as every caller's
// does.
std::string svg_open(const char* id, int height, const std::string& extra = "") {
    return "<svg id=\"" + std::string(id) + "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(kSvgWidth) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"0 0 " + std::to_string(kSvgWidth) + " " + std::to_string(height) + "\"" +
           extra + ">\n";
}

// `body` goes in unescaped, so a caller that needs a ">" writes "&gt;" itself, as
// log_histogram_svg does.
std::string text(double x, double y, const std::string& body, const char* anchor = "start",
                 const std::string& cls = "") {
    return "<text" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + " x=\"" + px(x) +
           "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\">" + body + "</text>\n";
}

std::string hline(double x0, double x1, double y, const char* colour, const char* extra = "") {
    return "<line x1=\"" + px(x0) + "\" y1=\"" + px(y) + "\" x2=\"" + px(x1) + "\" y2=\"" + px(y) +
           "\" stroke=\"" + colour + "\"" + extra + "/>\n";
}

std::string vline(double x, double y0, double y1, const char* colour) {
    return "<line x1=\"" + px(x) + "\" y1=\"" + px(y0) + "\" x2=\"" + px(x) + "\" y2=\"" + px(y1) +
           "\" stroke=\"" + colour + "\"/>\n";
}

// The ticks of a linear axis over [low, high]: every multiple of the step inside it, with
// labels, grid lines across the plot for a vertical axis.
struct Tick {
    double value;
    std::string label;
};
// Steps through whole multiples k of the step, starting at the first one at or above low. A 1e-9
// slack at both ends keeps a bound that is itself a multiple, but computes a hair off in floating
// point, among the ticks. Adding 0.0, and printing k == 0 as 0.0, keeps a negative zero from being
// drawn or labelled as "-0". For example, if tick_step gave 2 over [0, 10], the ticks would be 0,
// 2, 4, 6, 8 and 10.
std::vector<Tick> linear_ticks(double low, double high) {
    const double step = tick_step(high - low, kMostTicks);
    const int decimals = tick_decimals(step);
    std::vector<Tick> ticks;
    for (double k = std::ceil(low / step - 1e-9); k * step <= high * (1 + 1e-9) + 1e-12; k += 1)
        ticks.push_back({k * step + 0.0, fixed(k == 0 ? 0.0 : k * step, decimals)});
    return ticks;
}

// Places each tick at a fraction f of [low, high], measured linearly or by log10 ratio; with
// log_scale, low and every tick must be positive. A tick at low lands on kPlotBottom and one at
// high on kPlotTop. For example, on a log axis over [1, 1000], the tick 10 has f = 1/3. Each tick
// also gets a grid line across the plot.
std::string y_axis(const std::vector<Tick>& ticks, double low, double high, const char* unit,
                   bool log_scale) {
    std::string svg =
        "<g class=\"y-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    for (const Tick& t : ticks) {
        const double f = log_scale ? std::log10(t.value / low) / std::log10(high / low)
                                   : (t.value - low) / (high - low);
        const double y = kPlotBottom - kPlotHeight * f;
        svg += hline(kPlotLeft, kPlotRight, y, kGrid);
        svg += text(kPlotLeft - 6, y + 4, t.label, "end", "tick");
    }
    svg += text(4, kPlotTop - 10, unit, "start", "unit");
    return svg + "</g>\n";
}

// Places ticks at value / right_value, so the axis always starts at 0 and right_value must be
// positive. frame_time_svg passes 1 for an empty pass, and distributions_svg has already returned
// when right_ms is not positive. The function also draws the plot's frame rectangle.
std::string x_axis(const std::vector<Tick>& ticks, double right_value, const std::string& title) {
    std::string svg =
        "<g class=\"x-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    for (const Tick& t : ticks) {
        const double x = kPlotLeft + kPlotWidth * t.value / right_value;
        svg += vline(x, kPlotBottom, kPlotBottom + 4, kAxisText);
        svg += text(x, kPlotBottom + 17, t.label, "middle", "tick");
    }
    svg += text((kPlotLeft + kPlotRight) / 2.0, kPlotBottom + 33, title, "middle", "axis-title");
    svg += "<rect x=\"" + px(kPlotLeft) + "\" y=\"" + px(kPlotTop) + "\" width=\"" +
           px(kPlotWidth) + "\" height=\"" + px(kPlotHeight) +
           "\" fill=\"none\" stroke=\"#999\"/>\n";
    return svg + "</g>\n";
}

// One legend entry: a swatch (a filled box, or a line when `line`) and its words.
struct LegendItem {
    std::string colour;
    std::string words;
    enum Kind { kBox, kLine, kMark, kRing } kind;
};
// About 6.5 px a character at 12 px sans-serif, a swatch and a gap.
double legend_width(const LegendItem& item) {
    // "median" (6 characters) takes 21 + 39 + 18 = 78 px.
    return 21 + 6.5 * static_cast<double>(item.words.size()) + 18;
}
constexpr double kLegendRowHeight = 18;
// The rows the legend takes: an item that would cross the chart's right edge starts a new one.
int legend_rows(const std::vector<LegendItem>& items) {
    int rows = 1;
    double x = kPlotLeft;
    for (const LegendItem& item : items) {
        // The x > kPlotLeft test keeps an item that is wider than a whole row at the start of the
        // current row instead of opening empty rows. legend() applies the same rule; if the two
        // differed, the height sized from this count would not fit the rows drawn.
        if (x > kPlotLeft && x + legend_width(item) > kSvgWidth) ++rows, x = kPlotLeft;
        x += legend_width(item);
    }
    return rows;
}
// `y` is the baseline of the first row's words. Each swatch is drawn relative to it (a box from y
// - 10, a line at y - 4), and each later row moves down by kLegendRowHeight.
std::string legend(const std::vector<LegendItem>& items, double y) {
    std::string svg = "<g class=\"legend\" font-size=\"12\">\n";
    double x = kPlotLeft;
    for (const LegendItem& item : items) {
        if (x > kPlotLeft && x + legend_width(item) > kSvgWidth) {
            x = kPlotLeft;
            y += kLegendRowHeight;
        }
        switch (item.kind) {
            case LegendItem::kBox:
                svg += "<rect x=\"" + px(x) + "\" y=\"" + px(y - 10) +
                       "\" width=\"16\" height=\"12\" fill=\"" + item.colour + "\"/>\n";
                break;
            case LegendItem::kLine:
                svg += hline(x, x + 16, y - 4, item.colour.c_str(), " stroke-width=\"2\"");
                break;
            case LegendItem::kMark:
                svg += "<path d=\"M" + px(x + 8) + " " + px(y - 10) + "l6 10h-12z\" fill=\"" +
                       item.colour + "\"/>\n";
                break;
            case LegendItem::kRing:
                svg += "<circle cx=\"" + px(x + 8) + "\" cy=\"" + px(y - 4) +
                       "\" r=\"4\" fill=\"#fff\" stroke=\"" + item.colour +
                       "\" stroke-width=\"2\"/>\n";
                break;
        }
        svg += text(x + 21, y, item.words);
        x += legend_width(item);
    }
    return svg + "</g>\n";
}

double frame_y(std::uint32_t ns, std::uint32_t top_ns) {
    // Frames slower than top_ns are clamped to the top edge (f = 1) instead of leaving the plot; a
    // top_ns of 0 puts every value at the top. For example, 8 ms against a 16 ms top lands halfway
    // up.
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
    // Each bucket gets an equal slice of the plot width, so the timeline must not be empty;
    // frame_time_svg checks that before calling.
    const double w = kPlotWidth / static_cast<double>(t.buckets.size());
    for (std::size_t i = 0; i < t.buckets.size();) {
        if (t.buckets[i].frames == 0) {
            ++i;
            continue;
        }
        // A run is a maximal stretch of buckets that hold frames. Empty buckets end one polygon
        // and the next run starts another, so no band is drawn across a long frame.
        std::size_t end = i;
        while (end < t.buckets.size() && t.buckets[end].frames != 0) ++end;
        std::string up, down;
        for (std::size_t k = i; k < end; ++k) {
            const double x0 = kPlotLeft + w * k, x1 = x0 + w;
            // The upper edge is built left to right and each lower pair is prepended, so the lower
            // edge ends up right to left. One loop thus yields the outline in order: for two
            // buckets, along the top from x0 to x2, then back along the bottom from x2 to x0.
            up += px(x0) + "," + px(frame_y(t.buckets[k].*upper, top_ns)) + " " + px(x1) + "," +
                  px(frame_y(t.buckets[k].*upper, top_ns)) + " ";
            down = px(x1) + "," + px(frame_y(t.buckets[k].*lower, top_ns)) + " " + px(x0) + "," +
                   px(frame_y(t.buckets[k].*lower, top_ns)) + " " + down;
        }
        // Drops the trailing space that came with the first bucket's lower pair, which ends up
        // last in the string.
        down.pop_back();
        svg += "<polygon class=\"" + std::string(cls) + "\" fill=\"" + fill + "\" points=\"" + up +
               down + "\"/>\n";
        i = end;
    }
    return svg;
}

}  // namespace

std::string ms_text(std::uint32_t ns) {
    return fixed(ns / 1e6, 3);
}

std::string frame_time_svg(const FrameTimeline& t, std::uint32_t top_ns) {
    const int height = static_cast<int>(kPlotBottom) + 62;
    std::string svg = svg_open("frames", height,
                               " data-buckets=\"" + std::to_string(t.buckets.size()) +
                                   "\" data-top-ms=\"" + ms_text(top_ns) + "\"");
    svg += y_axis(linear_ticks(0, top_ns / 1e6), 0, top_ns / 1e6, "ms", false);
    if (!t.buckets.empty()) {
        // The p99-to-worst band is painted first, so the median-to-p99 band and the median line go
        // over it.
        svg +=
            band(t, top_ns, "worst-band", kWorstBand, &TimeBucket::p99_ns, &TimeBucket::worst_ns);
        svg += band(t, top_ns, "p99-band", kP99Band, &TimeBucket::median_ns, &TimeBucket::p99_ns);
        // The median as steps; a bucket without frames (inside a long frame) breaks the line.
        const double w = kPlotWidth / static_cast<double>(t.buckets.size());
        std::string d;
        bool drawing = false;
        for (std::size_t k = 0; k < t.buckets.size(); ++k) {
            if (t.buckets[k].frames == 0) {
                drawing = false;
                continue;
            }
            const std::string y = px(frame_y(t.buckets[k].median_ns, top_ns));
            // Each bucket adds one flat step. After an empty bucket the path restarts with M, so
            // the line is broken rather than joined across the gap.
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
        // Labels are handed out in this order, so the slowest stalls claim label room first.
        // stable_sort keeps ties in time order. A stall within kStallLabelGap of a labelled one
        // keeps only its mark and tooltip.
        std::stable_sort(stalls.begin(), stalls.end(), [&](std::size_t a, std::size_t b) {
            return t.buckets[a].worst_ns > t.buckets[b].worst_ns;
        });
        std::vector<double> labelled;
        svg += "<g class=\"stalls\" fill=\"" + std::string(kStall) + "\" font-size=\"11\">\n";
        for (const std::size_t k : stalls) {
            const TimeBucket& b = t.buckets[k];
            const double x = kPlotLeft + w * (k + 0.5);
            const std::string when = fixed(t.bucket_s * k, 2) + "-" +
                                     fixed(t.bucket_s * (k + 1), 2) +
                                     " s: " + frames_text(b.over_top) + " over " + ms_text(top_ns) +
                                     " ms, the slowest " + ms_text(b.worst_ns) + " ms";
            svg += "<path class=\"stall\" data-ms=\"" + ms_text(b.worst_ns) + "\" data-frames=\"" +
                   std::to_string(b.over_top) + "\" d=\"M" + px(x) + " " + px(kPlotTop) +
                   "l-4 -7h8z\"><title>" + when + "</title></path>\n";
            const bool room = std::all_of(labelled.begin(), labelled.end(), [&](double other) {
                return std::fabs(other - x) >= kStallLabelGap;
            });
            if (room) {
                labelled.push_back(x);
                // Keeps a middle-anchored label at least 22 px in from the plot edges so its text
                // is not cut off at either side.
                const double shown = std::clamp(x, kPlotLeft + 22.0, kPlotRight - 22.0);
                svg +=
                    text(shown, kPlotTop - 10, fixed(b.worst_ns / 1e6, 1), "middle", "stall-label");
            }
        }
        svg += "</g>\n";
    }
    // A pass of length 0 still gets an axis, with 1 as the divisor.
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
    std::size_t most = h.over;
    for (const std::size_t n : h.counts) most = std::max(most, n);
    // The log top is taken from the tallest bar, over-range bar included, so every bar fits under
    // it; the decade ticks run 1, 10, 100 and so on up to that top.
    const double top = log_axis_top(most);
    const int height = static_cast<int>(kPlotBottom) + 40;
    std::string svg = svg_open("histogram", height, " data-log-top=\"" + fixed(top, 0) + "\"");
    std::vector<Tick> decades;
    for (double d = 1; d <= top; d *= 10) decades.push_back({d, fixed(d, 0)});
    svg += y_axis(decades, kLogFloor, top, "frames (log)", true);
    // The width is split into counts + 2 slots: one per bin, an empty slot as a gap, and the last
    // slot for the over-range bar. With 10 bins, each slot is kPlotWidth / 12 and the over bar
    // sits in the twelfth.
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
        // An empty bin draws nothing and leaves its slot blank.
        if (h.counts[i] == 0) continue;
        svg += rect("bin", kBar, kPlotLeft + i * bar, h.counts[i],
                    ms_text(histogram_bin_start_ns(h, i)) + "-" +
                        ms_text(histogram_bin_start_ns(h, i + 1)) +
                        " ms: " + frames_text(h.counts[i]));
    }
    if (h.over > 0) {
        const std::string over = "&gt; " + ms_text(h.top_ns) + " ms";
        const double x = kPlotLeft + (h.counts.size() + 1) * bar;
        svg += rect(
            "over", kOverBar, x, h.over,
            over + ": " + frames_text(h.over) + ", up to " + ms_text(h.slowest_over_ns) + " ms");
        svg += "<g font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n" +
               text(kPlotRight, kPlotBottom + 33, over, "end", "over") + "</g>\n";
    }
    // The bins' range in ms, ticked over the width of the bins alone.
    const double range_ms = h.top_ns / 1e6;
    // The ms ticks span only the bins' slots, not the gap or the over slot, so the tick for top_ns
    // falls at the right end of the last bin.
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
    svg += hline(kPlotLeft, kPlotRight, kPlotBottom, "#999");
    svg += "</g>\n";
    return svg + "</svg>\n";
}

std::string pass_counts_svg(const std::vector<CountSeries>& series) {
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    std::size_t passes = 0;
    for (const CountSeries& s : series) {
        passes = std::max(passes, s.counts.size());
        for (const std::uint32_t c : s.counts) low = std::min(low, c), high = std::max(high, c);
    }
    if (passes == 0) return "";
    // The axis spans the counts with a tick's room; it does not start at 0, as it says.
    double lo = low, hi = high;
    // When every count is equal (say all 500), the span is widened to 499..501 so that tick_step
    // and the y mapping never get a zero range.
    if (hi - lo < 1) lo -= 1, hi += 1;
    const double step = tick_step(hi - lo, 4);
    // Pads the range by one step below and above, rounded out to whole steps and floored at 0. If
    // tick_step gave 10 for counts 480..520, the axis would run 470..530.
    lo = std::max(0.0, std::floor(lo / step) * step - step);
    hi = std::ceil(hi / step) * step + step;
    auto y = [&](double v) { return kPlotBottom - kPlotHeight * (v - lo) / (hi - lo); };
    auto x = [&](std::size_t i) {
        return kPlotLeft + kPlotWidth * (i + 0.5) / static_cast<double>(passes);
    };
    const int height = static_cast<int>(kPlotBottom) + 62;
    std::string svg = y_axis(linear_ticks(lo, hi), lo, hi, "frames", false);
    std::vector<LegendItem> items;
    for (const CountSeries& s : series) {
        std::vector<std::uint32_t> valid;
        for (std::size_t i = 0; i < s.counts.size(); ++i)
            if (i >= s.valid.size() || s.valid[i]) valid.push_back(s.counts[i]);
        if (!valid.empty()) {
            double mean = 0;
            for (const std::uint32_t c : valid) mean += c;
            mean /= static_cast<double>(valid.size());
            double squares = 0;
            for (const std::uint32_t c : valid) squares += (c - mean) * (c - mean);
            // Sample standard deviation, dividing by n - 1, and 0 for a single valid pass. Counts
            // 100, 102 and 104 give mean 102, squares 8, and sd = sqrt(8 / 2) = 2.
            const double sd =
                valid.size() > 1 ? std::sqrt(squares / static_cast<double>(valid.size() - 1)) : 0;
            // The spread band is clipped to [lo, hi], so a wide spread stays inside the plot.
            svg += "<rect class=\"spread\" x=\"" + px(kPlotLeft) + "\" y=\"" +
                   px(y(std::min(hi, mean + sd))) + "\" width=\"" + px(kPlotWidth) +
                   "\" height=\"" + px(y(std::max(lo, mean - sd)) - y(std::min(hi, mean + sd))) +
                   "\" fill=\"" + s.colour + "\" fill-opacity=\"0.15\"/>\n";
            svg += "<line class=\"mean\" data-mean=\"" + fixed(mean, 1) + "\" x1=\"" +
                   px(kPlotLeft) + "\" y1=\"" + px(y(mean)) + "\" x2=\"" + px(kPlotRight) +
                   "\" y2=\"" + px(y(mean)) + "\" stroke=\"" + s.colour +
                   "\" stroke-dasharray=\"6 3\"/>\n";
            items.push_back({s.colour,
                             (s.name.empty() ? std::string() : s.name + ": ") + "mean " +
                                 fixed(mean, 1) + ", band ± 1 standard deviation (" + fixed(sd, 1) +
                                 ")",
                             LegendItem::kLine});
        }
    }
    bool any_invalid = false;
    for (const CountSeries& s : series) {
        for (std::size_t i = 0; i < s.counts.size(); ++i) {
            // Every pass gets a point, valid or not; invalid ones are white rings so they stand
            // apart from the filled points that make up the mean.
            const bool ok = i >= s.valid.size() || s.valid[i];
            any_invalid |= !ok;
            svg += "<circle class=\"" + std::string(ok ? "pass" : "pass invalid") + "\" cx=\"" +
                   px(x(i)) + "\" cy=\"" + px(y(s.counts[i])) + "\" r=\"4\" fill=\"" +
                   (ok ? s.colour : "#fff") + "\" stroke=\"" + s.colour +
                   "\" stroke-width=\"2\"><title>" + (s.name.empty() ? "" : s.name + ", ") +
                   "pass " + std::to_string(i + 1) + ": " + std::to_string(s.counts[i]) +
                   " frames" + (ok ? "" : ", not valid") + "</title></circle>\n";
        }
    }
    std::vector<Tick> pass_ticks;
    const double pass_step = tick_step(static_cast<double>(passes), 10);
    for (double p = 1; p <= static_cast<double>(passes); p += 1)
        if (std::fmod(p, pass_step) == 0 || p == 1) pass_ticks.push_back({p, fixed(p, 0)});
    std::string ticks =
        "<g class=\"x-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    for (const Tick& t : pass_ticks)
        ticks += text(x(static_cast<std::size_t>(t.value) - 1), kPlotBottom + 17, t.label, "middle",
                      "tick");
    ticks += text((kPlotLeft + kPlotRight) / 2.0, kPlotBottom + 33, "pass", "middle", "axis-title");
    ticks += "<rect x=\"" + px(kPlotLeft) + "\" y=\"" + px(kPlotTop) + "\" width=\"" +
             px(kPlotWidth) + "\" height=\"" + px(kPlotHeight) +
             "\" fill=\"none\" stroke=\"#999\"/>\n</g>\n";
    svg += ticks;
    if (any_invalid)
        items.push_back({"#555", "not valid: left out of the mean", LegendItem::kRing});
    // Several runs' legends take several rows, the chart as much more height.
    const int rows = legend_rows(items);
    // The svg element is opened last because its height depends on the legend's rows, known only
    // once every item is collected; each row past the first adds kLegendRowHeight.
    return svg_open("counts", height + static_cast<int>(kLegendRowHeight) * (rows - 1)) + svg +
           legend(items, kPlotBottom + 56) + "</svg>\n";
}

std::string distributions_svg(const std::vector<DistributionSeries>& series, double right_ms) {
    // Shares per the narrowest bin's width, so that files binned differently still compare.
    double unit = 0;
    for (const DistributionSeries& s : series) {
        const FrameHistogram& h = *s.histogram;
        for (std::size_t i = 0; i + 1 < h.edges_ms.size(); ++i) {
            const double w = h.edges_ms[i + 1] - h.edges_ms[i];
            // `unit` becomes the narrowest positive bin width, over all files, among bins that
            // start left of right_ms; 0 means none was found.
            if (w > 0 && h.edges_ms[i] < right_ms && (unit == 0 || w < unit)) unit = w;
        }
    }
    // With no usable bin or no positive right edge there is nothing to draw. Writing the test as
    // !(right_ms > 0) also rejects NaN.
    if (unit == 0 || !(right_ms > 0)) return "";
    struct Step {
        double x0, x1, share;
    };
    std::vector<std::vector<Step>> steps(series.size());
    double smallest = 0, largest = 0;
    for (std::size_t k = 0; k < series.size(); ++k) {
        const FrameHistogram& h = *series[k].histogram;
        std::uint64_t total = 0;
        for (const std::uint64_t c : h.counts) total += c;
        // A file with no frames keeps an empty step list, so it draws no outline and gets no
        // legend entry.
        if (total == 0) continue;
        for (std::size_t i = 0; i < h.counts.size(); ++i) {
            const double lo = h.edges_ms[i], hi = h.edges_ms[i + 1];
            if (lo >= right_ms) break;
            // The bin's percentage of the file's frames, scaled to a width of `unit`: a bin 2 ×
            // unit wide holding 10 % of the frames shows 5 %. The full bin width is used even when
            // the drawn step is cut off at right_ms.
            const double share =
                100.0 * h.counts[i] / static_cast<double>(total) * unit / (hi - lo);
            steps[k].push_back({lo, std::min(hi, right_ms), share});
            if (share > 0) {
                // `smallest` stays 0 until the first nonzero share, and 0 means none yet.
                smallest = smallest == 0 ? share : std::min(smallest, share);
                largest = std::max(largest, share);
            }
        }
    }
    if (largest == 0) return "";
    // The log axis is widened to whole decades around the smallest and largest nonzero shares:
    // shares from 0.03 to 42 give an axis from 0.01 to 100, four decades.
    const double bottom = std::pow(10.0, std::floor(std::log10(smallest)));
    const double top = std::pow(10.0, std::ceil(std::log10(largest)));
    const double decades = std::log10(top / bottom);
    auto y = [&](double share) {
        // An empty bin drops to the plot's floor, since zero has no place on a log axis.
        if (share <= 0) return kPlotBottom;
        return kPlotBottom - kPlotHeight * std::log10(share / bottom) / decades;
    };
    auto x = [&](double ms) { return kPlotLeft + kPlotWidth * ms / right_ms; };
    const int height = static_cast<int>(kPlotBottom) + 62;
    std::string svg = svg_open("distributions", height);
    std::vector<Tick> ticks;
    // The 1.0001 slack lets repeated multiplication by 10 still reach `top` despite rounding.
    for (double d = bottom; d <= top * 1.0001; d *= 10)
        ticks.push_back({d, d >= 1 ? fixed(d, 0) : fixed(d, tick_decimals(d))});
    svg += y_axis(ticks, bottom, top, "% of frames", true);
    std::vector<LegendItem> items;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (steps[k].empty()) continue;
        // Each outline starts and ends on the floor, so its fill closes along the bottom edge.
        std::string d = "M" + px(x(steps[k].front().x0)) + " " + px(kPlotBottom);
        for (const Step& s : steps[k])
            d += "L" + px(x(s.x0)) + " " + px(y(s.share)) + "H" + px(x(s.x1));
        d += "V" + px(kPlotBottom);
        svg += "<path class=\"distribution\" data-file=\"" + std::to_string(k) + "\" d=\"" + d +
               "\" fill=\"" + series[k].colour + "\" fill-opacity=\"0.12\" stroke=\"" +
               series[k].colour + "\" stroke-width=\"1.5\"/>\n";
        items.push_back({series[k].colour, series[k].name, LegendItem::kLine});
    }
    svg += x_axis(linear_ticks(0, right_ms), right_ms,
                  "frame time (ms); % of each file's frames per " + fixed(unit, 3) + " ms");
    svg += legend(items, kPlotBottom + 56);
    return svg + "</svg>\n";
}
