/*
 * Draws two charts that compare. pass_counts_svg plots each series' counts as dots in evenly
 * spaced pass slots, with a dashed mean and a shaded band of one standard deviation, both from the
 * valid passes only, on a y axis padded a step beyond the counts. distributions_svg turns each
 * histogram into steps of its share of frames per unit of width, on a log axis running from the
 * decade at or below the smallest non-zero share to the decade at or above the largest. Each
 * returns an empty string when it has nothing to draw.
 */
#include <algorithm>
#include <cmath>

#include "results/svg_chart.h"
#include "results/svg_charts.h"

namespace results {

using namespace svg;

std::string pass_counts_svg(const std::vector<CountSeries>& series) {
    // low starts at the largest uint32 so that any count lowers it.
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    std::size_t passes = 0;
    for (const CountSeries& s : series) {
        passes = std::max(passes, s.counts.size());
        for (const std::uint32_t c : s.counts) low = std::min(low, c), high = std::max(high, c);
    }
    // No series holds a count: no chart.
    if (passes == 0) return "";
    // The axis spans the counts with a tick's room; it does not start at 0, as it says.
    double lo = low, hi = high;
    // All counts equal would leave a zero span, so it widens by one either way: counts all at 600
    // span 599 to 601.
    if (hi - lo < 1) lo -= 1, hi += 1;
    const double step = tick_step(hi - lo, 4);
    // Rounds out to multiples of the step and adds one more step each side, the low end not below
    // 0: counts 590 to 610 with a step of 5 give 585 to 615.
    lo = std::max(0.0, std::floor(lo / step) * step - step);
    hi = std::ceil(hi / step) * step + step;
    auto y = [&](double v) { return kPlotBottom - kPlotHeight * (v - lo) / (hi - lo); };
    // Pass i is centred in its own slot: with 10 passes, the first stands at 60 + 724 × 0.5 / 10 =
    // 96.2.
    auto x = [&](std::size_t i) {
        return kPlotLeft + kPlotWidth * (i + 0.5) / static_cast<double>(passes);
    };
    // 274 + 62 leaves room under the plot for the tick labels, the axis title and one row of
    // legend.
    const int height = static_cast<int>(kPlotBottom) + 62;
    // The axis comes first so its grid lines lie under the bands, means and dots.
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
            // The sample deviation, over n − 1; a single valid pass has a deviation of 0, so its
            // band has no height.
            const double sd =
                valid.size() > 1 ? std::sqrt(squares / static_cast<double>(valid.size() - 1)) : 0;
            // The band is clipped to the axis; its height is y(lower) − y(upper), positive because
            // y grows downward.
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
    // A second loop, so that every series' dots are drawn above every series' band and mean.
    bool any_invalid = false, any_busy = false;
    for (const CountSeries& s : series) {
        for (std::size_t i = 0; i < s.counts.size(); ++i) {
            const bool ok = i >= s.valid.size() || s.valid[i];
            // A pass with no busy entry counts as not busy.
            const bool busy = i < s.busy.size() && s.busy[i];
            any_invalid |= !ok;
            any_busy |= busy;
            svg += "<circle class=\"" + std::string(ok ? "pass" : "pass invalid") + "\" cx=\"" +
                   px(x(i)) + "\" cy=\"" + px(y(s.counts[i])) + "\" r=\"4\" fill=\"" +
                   (ok ? s.colour : "#fff") + "\" stroke=\"" + s.colour +
                   "\" stroke-width=\"2\"><title>" + (s.name.empty() ? "" : s.name + ", ") +
                   "pass " + std::to_string(i + 1) + ": " + std::to_string(s.counts[i]) +
                   " frames" + (ok ? "" : ", not valid") + (busy ? ", busy" : "") +
                   "</title></circle>\n";
            if (busy)
                svg += "<circle class=\"busy-ring\" cx=\"" + px(x(i)) + "\" cy=\"" +
                       px(y(s.counts[i])) + "\" r=\"7\" fill=\"none\" stroke=\"" + kBusyColour +
                       "\" stroke-width=\"1.5\"/>\n";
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
    ticks += plot_frame() + "</g>\n";
    svg += ticks;
    if (any_invalid)
        items.push_back({"#555", "not valid: left out of the mean", LegendItem::kRing});
    if (any_busy)
        items.push_back(
            {kBusyColour, "busy: others used the processors, counted", LegendItem::kBusyRing});
    // Several runs' legends take several rows, the chart as much more height.
    const int rows = legend_rows(items);
    // open() is written last because the height depends on the legend's rows, 18 px for each row
    // after the first.
    return svg::open("counts", height + static_cast<int>(kLegendRowHeight) * (rows - 1)) + svg +
           legend(items, kPlotBottom + 56) + "</svg>\n";
}

std::string distributions_svg(const std::vector<DistributionSeries>& series, double right_ms) {
    // Shares per the narrowest bin's width, so that files binned differently still compare.
    double unit = 0;
    for (const DistributionSeries& s : series) {
        const FrameHistogram& h = *s.histogram;
        for (std::size_t i = 0; i + 1 < h.edges_ms.size(); ++i) {
            const double w = h.edges_ms[i + 1] - h.edges_ms[i];
            // The unit is the narrowest bin of positive width starting left of right_ms, across
            // every series.
            if (w > 0 && h.edges_ms[i] < right_ms && (unit == 0 || w < unit)) unit = w;
        }
    }
    // The negated test also turns away a NaN right_ms.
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
        // A histogram with no frames gets no steps, and so no path and no legend entry.
        if (total == 0) continue;
        for (std::size_t i = 0; i < h.counts.size(); ++i) {
            // edges_ms[i + 1] is read for every count, so each histogram needs one more edge than
            // it has counts.
            const double lo = h.edges_ms[i], hi = h.edges_ms[i + 1];
            if (lo >= right_ms) break;
            // Percent of the frames, scaled to the unit's width: 20 of 1000 frames in a 2 ms bin
            // with a 0.5 ms unit give 100 × 20 / 1000 × 0.5 / 2 = 0.5.
            const double share =
                100.0 * h.counts[i] / static_cast<double>(total) * unit / (hi - lo);
            // A bin that crosses right_ms is cut off there but keeps the share of its full width.
            steps[k].push_back({lo, std::min(hi, right_ms), share});
            if (share > 0) {
                // Only non-zero shares set the range, since a log axis cannot hold 0.
                smallest = smallest == 0 ? share : std::min(smallest, share);
                largest = std::max(largest, share);
            }
        }
    }
    if (largest == 0) return "";
    // Smallest 0.03 and largest 4 give an axis from 0.01 to 10, three decades.
    const double bottom = std::pow(10.0, std::floor(std::log10(smallest)));
    const double top = std::pow(10.0, std::ceil(std::log10(largest)));
    const double decades = std::log10(top / bottom);
    auto y = [&](double share) {
        // A zero share is drawn on the bottom edge.
        if (share <= 0) return kPlotBottom;
        return kPlotBottom - kPlotHeight * std::log10(share / bottom) / decades;
    };
    auto x = [&](double ms) { return kPlotLeft + kPlotWidth * ms / right_ms; };
    const int height = static_cast<int>(kPlotBottom) + 62;
    std::string svg = svg::open("distributions", height);
    std::vector<Tick> ticks;
    // The slack keeps the top decade despite rounding in the repeated multiplication.
    for (double d = bottom; d <= top * 1.0001; d *= 10)
        ticks.push_back({d, d >= 1 ? fixed(d, 0) : fixed(d, tick_decimals(d))});
    svg += y_axis(ticks, bottom, top, "% of frames", true);
    std::vector<LegendItem> items;
    for (std::size_t k = 0; k < series.size(); ++k) {
        if (steps[k].empty()) continue;
        // Each path starts on the bottom edge, rises or falls to each bin's share and runs across
        // it, then drops back down so that it can be filled.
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

}  // namespace results
