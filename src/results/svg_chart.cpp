/*
 * Builds the SVG markup the charts are made of, each function returning a text fragment that
 * callers join inside the tag open() gives. Coordinates come from the plot-area constants in the
 * header and are written with one decimal through px(). The axes map tick values onto that area
 * linearly, or by log10 on y. The legend and the label thinning estimate text widths from byte or
 * character counts, since no text is measured.
 */
#include "results/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "results/chart_figures.h"

namespace results::svg {
namespace {

// The most ticks linear_ticks asks tick_step for.
constexpr int kMostTicks = 6;
// A legend entry's swatch and the gap after its words.
constexpr double kSwatchWidth = 21;
constexpr double kLegendGap = 18;
// About 6.5 px a byte of the legend's 12 px words.
constexpr double kLegendPxPerByte = 6.5;

// The estimate counts bytes, so a non-ASCII character counts as several; "median" (6 bytes) takes
// 21 + 39 + 18 = 78 px.
double legend_width(const LegendItem& item) {
    return kSwatchWidth + kLegendPxPerByte * static_cast<double>(item.words.size()) + kLegendGap;
}

}  // namespace

std::string fixed(double value, int decimals) {
    char buf[64];
    // Rounds as printf does; snprintf cuts the text to the buffer rather than writing past it.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string px(double v) {
    return fixed(v, 1);
}

std::string frames_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

std::string open(const std::string& id, int height, const std::string& extra,
                 const std::string& cls) {
    // The viewBox equals the size, so one user unit is one pixel; the id and class go in as given,
    // unescaped.
    return "<svg" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + " id=\"" + id +
           "\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
           " " + std::to_string(height) + "\"" + extra + ">\n";
}

std::string text(double x, double y, const std::string& body, const char* anchor,
                 const std::string& cls) {
    // The body goes in as markup, so a caller escapes it itself, as the histogram does with
    // "&gt;".
    return "<text" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + " x=\"" + px(x) +
           "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor + "\">" + body + "</text>\n";
}

std::string hline(double x0, double x1, double y, const char* colour, const char* extra) {
    return "<line x1=\"" + px(x0) + "\" y1=\"" + px(y) + "\" x2=\"" + px(x1) + "\" y2=\"" + px(y) +
           "\" stroke=\"" + colour + "\"" + extra + "/>\n";
}

std::string vline(double x, double y0, double y1, const char* colour) {
    return "<line x1=\"" + px(x) + "\" y1=\"" + px(y0) + "\" x2=\"" + px(x) + "\" y2=\"" + px(y1) +
           "\" stroke=\"" + colour + "\"/>\n";
}

std::string plot_frame() {
    return "<rect x=\"" + px(kPlotLeft) + "\" y=\"" + px(kPlotTop) + "\" width=\"" +
           px(kPlotWidth) + "\" height=\"" + px(kPlotHeight) +
           "\" fill=\"none\" stroke=\"#999\"/>\n";
}

std::vector<Tick> linear_ticks(double low, double high) {
    const double step = tick_step(high - low, kMostTicks);
    const int decimals = tick_decimals(step);
    std::vector<Tick> ticks;
    // Starts at the first multiple of the step at or above low; the small slacks keep a multiple
    // that lands on low or high despite rounding. With a step of 0.5, low 0 and high 3 give seven
    // ticks, 0 to 3.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high * (1 + 1e-9) + 1e-12; k += 1)
        ticks.push_back({k * step + 0.0, fixed(k == 0 ? 0.0 : k * step, decimals)});
    return ticks;
}

std::string y_axis(const std::vector<Tick>& ticks, double low, double high, const char* unit,
                   bool log_scale) {
    std::string svg =
        "<g class=\"y-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    for (const Tick& t : ticks) {
        // The tick's share of the height; on a log axis with low 1 and high 1000, a tick at 10
        // gives log10(10) / log10(1000) = 1/3. A log axis needs low above 0.
        const double f = log_scale ? std::log10(t.value / low) / std::log10(high / low)
                                   : (t.value - low) / (high - low);
        // SVG y grows downward, so the share is taken up from the plot's bottom.
        const double y = kPlotBottom - kPlotHeight * f;
        svg += hline(kPlotLeft, kPlotRight, y, kGrid);
        svg += text(kPlotLeft - 6, y + 4, t.label, "end", "tick");
    }
    svg += text(4, kPlotTop - 10, unit, "start", "unit");
    return svg + "</g>\n";
}

std::string x_axis(const std::vector<Tick>& ticks, double right_value, const std::string& title) {
    std::string svg =
        "<g class=\"x-ticks\" font-size=\"12\" fill=\"" + std::string(kAxisText) + "\">\n";
    for (const Tick& t : ticks) {
        // The x axis always starts at 0: a tick at half of right_value lands at 60 + 724 / 2 =
        // 422.
        const double x = kPlotLeft + kPlotWidth * t.value / right_value;
        svg += vline(x, kPlotBottom, kPlotBottom + 4, kAxisText);
        svg += text(x, kPlotBottom + 17, t.label, "middle", "tick");
    }
    svg += text((kPlotLeft + kPlotRight) / 2.0, kPlotBottom + 33, title, "middle", "axis-title");
    svg += plot_frame();
    return svg + "</g>\n";
}

// Must wrap exactly as legend() does, since a chart's height is set from this count before its
// legend is drawn.
int legend_rows(const std::vector<LegendItem>& items) {
    int rows = 1;
    double x = kPlotLeft;
    for (const LegendItem& item : items) {
        // The x > kPlotLeft test keeps an item that is first on its row there even when it is too
        // wide, so no row is left empty.
        if (x > kPlotLeft && x + legend_width(item) > kWidth) ++rows, x = kPlotLeft;
        x += legend_width(item);
    }
    return rows;
}

std::string legend(const std::vector<LegendItem>& items, double y) {
    std::string svg = "<g class=\"legend\" font-size=\"12\">\n";
    double x = kPlotLeft;
    for (const LegendItem& item : items) {
        if (x > kPlotLeft && x + legend_width(item) > kWidth) {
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
            case LegendItem::kBusyRing:
                svg += "<circle class=\"busy-ring\" cx=\"" + px(x + 8) + "\" cy=\"" + px(y - 4) +
                       "\" r=\"7\" fill=\"none\" stroke=\"" + item.colour +
                       "\" stroke-width=\"1.5\"/>\n";
                break;
        }
        svg += text(x + kSwatchWidth, y, item.words);
        x += legend_width(item);
    }
    return svg + "</g>\n";
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" counts once; "1.5" at
// 12 px takes 3 × 12 × 0.6 = 21.6 px.
double label_width(const std::string& label, double font_px) {
    std::size_t characters = 0;
    for (const char c : label)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return static_cast<double>(characters) * font_px * kCharWidthPerPx;
}

std::vector<PlacedLabel> thin_labels(const std::vector<double>& xs,
                                     const std::vector<std::string>& labels, double font_px,
                                     double gap, double left, double right) {
    // When the two lists differ in length, the shorter one decides.
    const std::size_t n = std::min(xs.size(), labels.size());
    if (n == 0) return {};
    auto placed = [&](std::size_t i) {
        const double half = label_width(labels[i], font_px) / 2;
        // The std::max keeps clamp's lower bound from exceeding its upper one when a label is
        // wider than [left, right], which pins the label at left + half.
        return PlacedLabel{i, std::clamp(xs[i], left + half, std::max(left + half, right - half))};
    };
    auto half_width = [&](std::size_t i) { return label_width(labels[i], font_px) / 2; };
    // The last label is placed before any other, so the labels before it give way to it.
    const PlacedLabel last = placed(n - 1);
    const double last_left = last.x - half_width(n - 1);
    std::vector<PlacedLabel> out;
    double free_from = left;  // where the next label may start
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const PlacedLabel p = placed(i);
        const double half = half_width(i);
        // A label is skipped when its left edge falls before the end of the last one kept, or its
        // right edge plus the gap reaches the last label. With halves of 10 and a gap of 5, a
        // label at 70 ends its room at 85, so one at 90 (left edge 80) is skipped.
        if (p.x - half < free_from || p.x + half + gap > last_left) continue;
        out.push_back(p);
        free_from = p.x + half + gap;
    }
    out.push_back(last);
    return out;
}

}  // namespace results::svg
