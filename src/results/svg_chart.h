// The pieces every chart of the pages is drawn with: its frame, text, lines, axes with their
// ticks, a legend that wraps into rows, and labels along an axis thinned to what fits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace results::svg {

// Every chart is this wide; its plot area leaves room for the axes' labels.
inline constexpr int kWidth = 800;
inline constexpr int kPlotLeft = 60;
inline constexpr int kPlotRight = 784;
inline constexpr int kPlotTop = 34;
inline constexpr int kPlotHeight = 240;
inline constexpr double kPlotWidth = kPlotRight - kPlotLeft;
inline constexpr double kPlotBottom = kPlotTop + kPlotHeight;
inline constexpr const char* kGrid = "#ddd";
inline constexpr const char* kAxisText = "#444";
// The ring around a busy pass's dot, as the pages colour "busy".
inline constexpr const char* kBusyColour = "#9a5b00";
// A character of sans-serif text is at most this wide for each pixel of its size (digits and
// most letters are narrower): what a label is taken to need.
inline constexpr double kCharWidthPerPx = 0.6;

std::string fixed(double value, int decimals);
// A coordinate: one decimal.
std::string px(double v);
std::string frames_text(std::size_t n);

// The opening tag of a chart `height` tall, of class `cls` when given, with `extra` attributes.
std::string open(const std::string& id, int height, const std::string& extra = "",
                 const std::string& cls = "");
std::string text(double x, double y, const std::string& body, const char* anchor = "start",
                 const std::string& cls = "");
std::string hline(double x0, double x1, double y, const char* colour, const char* extra = "");
std::string vline(double x, double y0, double y1, const char* colour);
// The plot area's frame.
std::string plot_frame();

// A tick of an axis: its value and its label.
struct Tick {
    double value;
    std::string label;
};
// Every multiple of a round step inside [low, high], at most a few of them.
std::vector<Tick> linear_ticks(double low, double high);
// Ticks and grid lines up the plot's left, `unit` above; a log axis when `log_scale`.
std::string y_axis(const std::vector<Tick>& ticks, double low, double high, const char* unit,
                   bool log_scale);
// Ticks along the bottom from 0 to `right_value`, the axis's title under them, and the frame.
std::string x_axis(const std::vector<Tick>& ticks, double right_value, const std::string& title);

// One legend entry: a swatch and its words.
struct LegendItem {
    std::string colour;
    std::string words;
    enum Kind { kBox, kLine, kMark, kRing, kBusyRing } kind;
};
inline constexpr double kLegendRowHeight = 18;
// The rows the legend takes: an item that would cross the chart's right edge starts a new one.
int legend_rows(const std::vector<LegendItem>& items);
std::string legend(const std::vector<LegendItem>& items, double y);

// How wide `label` is at `font_px`, at most (UTF-8 counted by characters).
double label_width(const std::string& label, double font_px);
// Of the labels centred at `xs` (ascending), those to draw at `font_px` so that none overlaps
// another by less than `gap` and each lies inside [left, right]: the last always, the first
// unless the last takes its room, and between them evenly spaced ones where they fit. Returns
// for each drawn label its index and the x of its centre (moved inward at the edges).
struct PlacedLabel {
    std::size_t index;
    double x;
};
std::vector<PlacedLabel> thin_labels(const std::vector<double>& xs,
                                     const std::vector<std::string>& labels, double font_px,
                                     double gap, double left, double right);

}  // namespace results::svg
