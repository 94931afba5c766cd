#include "html_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string ms(std::uint32_t ns) {
    return fixed(ns / 1e6, 3);
}

std::uint32_t sum_ns(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t s = std::uint64_t{a} + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

struct ChartPoint {
    std::uint32_t draw = 0;
    std::uint32_t present = 0;
};

// Every frame, or the slowest frame of each bucket when there are too many to draw.
std::vector<ChartPoint> chart_points(const ReportPass& pass, std::size_t& bucket) {
    const std::size_t n = std::min(pass.draw_ns.size(), pass.present_ns.size());
    bucket = (n + kMaxChartPoints - 1) / kMaxChartPoints;
    if (bucket == 0) bucket = 1;
    std::vector<ChartPoint> points;
    for (std::size_t start = 0; start < n; start += bucket) {
        ChartPoint slowest;
        for (std::size_t i = start; i < std::min(n, start + bucket); ++i) {
            if (i == start ||
                sum_ns(pass.draw_ns[i], pass.present_ns[i]) > sum_ns(slowest.draw, slowest.present))
                slowest = {pass.draw_ns[i], pass.present_ns[i]};
        }
        points.push_back(slowest);
    }
    return points;
}

constexpr int kWidth = 800;
constexpr int kHeight = 240;

std::string frames_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// The frame times up to `top_ns` fill the height; slower frames are cut at the top edge.
std::string frame_chart(const std::vector<ChartPoint>& points, std::uint32_t top_ns) {
    const double top = top_ns == 0 ? 1.0 : top_ns;
    const double step = points.size() > 1 ? double(kWidth) / (points.size() - 1) : 0;
    auto y = [&](std::uint32_t ns) {
        return fixed(kHeight - kHeight * std::min(1.0, ns / top), 1);
    };
    std::string draw_line, frame_line;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string x = fixed(i * step, 1);
        if (i > 0) draw_line += ' ', frame_line += ' ';
        draw_line += x + ',' + y(points[i].draw);
        frame_line += x + ',' + y(sum_ns(points[i].draw, points[i].present));
    }
    const std::string right = fixed((points.empty() ? 0 : points.size() - 1) * step, 1);
    const std::string base = std::to_string(kHeight);
    std::string svg = "<svg id=\"frames\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" + base + "\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + base + "\" data-points=\"" +
                      std::to_string(points.size()) + "\">\n";
    if (!points.empty()) {
        // Presenting is stacked on drawing: the frame's area first, drawing's over it.
        svg += "<polygon class=\"present-area\" fill=\"#f4a261\" points=\"0," + base + " " +
               frame_line + " " + right + "," + base + "\"/>\n";
        svg += "<polygon class=\"draw-area\" fill=\"#2a9d8f\" points=\"0," + base + " " +
               draw_line + " " + right + "," + base + "\"/>\n";
        svg +=
            "<polyline class=\"frame\" fill=\"none\" stroke=\"#9c4a0c\" stroke-width=\"0.5\" "
            "points=\"" +
            frame_line + "\"/>\n";
        svg +=
            "<polyline class=\"draw\" fill=\"none\" stroke=\"#1d6b62\" stroke-width=\"0.5\" "
            "points=\"" +
            draw_line + "\"/>\n";
    }
    svg += "<text class=\"top\" x=\"" + std::to_string(kWidth - 4) +
           "\" y=\"14\" text-anchor=\"end\" font-size=\"12\">" + ms(top_ns) + " ms</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace

HistogramBins histogram_bins(const std::vector<std::uint32_t>& frames_ns, std::uint32_t top_ns) {
    HistogramBins h;
    h.top_ns = top_ns;
    h.counts.assign(kHistogramBins, 0);
    for (const std::uint32_t ns : frames_ns) {
        if (ns > top_ns) {
            ++h.over;
            h.slowest_over_ns = std::max(h.slowest_over_ns, ns);
        } else if (top_ns == 0) {
            ++h.counts[0];
        } else {
            const std::uint64_t bin = std::uint64_t{ns} * kHistogramBins / top_ns;
            ++h.counts[std::min<std::uint64_t>(kHistogramBins - 1, bin)];
        }
    }
    return h;
}

std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin) {
    return static_cast<std::uint32_t>(std::uint64_t{h.top_ns} * bin / kHistogramBins);
}

namespace {

constexpr int kAxisHeight = 36;  // below the bars: the range's labels, then the overflow's

std::size_t tallest(const HistogramBins& h) {
    std::size_t most = h.over;
    for (const std::size_t n : h.counts) most = std::max(most, n);
    return most;
}

// The bins side by side, then, one bar's width apart, the frames beyond the range.
std::string histogram(const HistogramBins& h) {
    const std::size_t most = std::max<std::size_t>(1, tallest(h));
    const double bar = double(kWidth) / (kHistogramBins + 2);
    std::string svg = "<svg id=\"histogram\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" +
                      std::to_string(kHeight + kAxisHeight) + "\">\n";
    auto rect = [&](const char* cls, const char* colour, double x, std::size_t n,
                    const std::string& title) {
        const double height = kHeight * double(n) / most;
        return "<rect class=\"" + std::string(cls) + "\" fill=\"" + colour + "\" x=\"" +
               fixed(x, 1) + "\" y=\"" + fixed(kHeight - height, 1) + "\" width=\"" +
               fixed(bar - 1, 1) + "\" height=\"" + fixed(height, 1) + "\"><title>" + title +
               "</title></rect>\n";
    };
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        if (h.counts[i] == 0) continue;
        svg += rect("bin", "#264653", i * bar, h.counts[i],
                    ms(histogram_bin_start_ns(h, i)) + "-" + ms(histogram_bin_start_ns(h, i + 1)) +
                        " ms: " + frames_text(h.counts[i]));
    }
    const std::string range_y = std::to_string(kHeight + 15);
    svg += "<text x=\"0\" y=\"" + range_y + "\" font-size=\"12\">0 ms</text>\n";
    svg += "<text x=\"" + fixed(kHistogramBins * bar, 1) + "\" y=\"" + range_y +
           "\" text-anchor=\"end\" font-size=\"12\">" + ms(h.top_ns) + " ms</text>\n";
    if (h.over > 0) {
        const std::string over = "&gt; " + ms(h.top_ns) + " ms";
        svg += rect("over", "#e76f51", (kHistogramBins + 1) * bar, h.over,
                    over + ": " + frames_text(h.over) + ", up to " + ms(h.slowest_over_ns) + " ms");
        svg += "<text class=\"over\" x=\"" + std::to_string(kWidth) + "\" y=\"" +
               std::to_string(kHeight + 31) + "\" text-anchor=\"end\" font-size=\"12\">" + over +
               "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

std::string score_cell(std::uint32_t frames) {
    std::string cell;
    for (const std::string& line : score_message_lines(frames)) {
        if (!cell.empty()) cell += "<br>";
        cell += html_escape(line);
    }
    return cell;
}

}  // namespace

std::uint32_t percentile_ns(std::vector<std::uint32_t> values, unsigned percent) {
    if (values.empty()) return 0;
    const std::size_t n = values.size();
    std::size_t rank = (n * percent + 99) / 100;  // 1-based, rounded up
    if (rank == 0) rank = 1;
    if (rank > n) rank = n;
    std::nth_element(values.begin(), values.begin() + (rank - 1), values.end());
    return values[rank - 1];
}

std::string html_escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string html_report(const RunInfo& info, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>teskarn-score report</title>\n<style>\n"
        "body{font-family:sans-serif;margin:2em;color:#222}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.3em .6em;"
        "text-align:right}th{background:#eee}td.score{text-align:left}"
        "svg{border:1px solid #bbb;display:block;margin:.5em 0}"
        // Labels stay readable over the lines and bars they cross.
        "svg text{paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}\n"
        "</style>\n</head>\n<body>\n<h1>teskarn-score report</h1>\n<table id=\"run\">\n";
    const std::pair<const char*, const std::string*> header[] = {{"Program", &info.version},
                                                                 {"Platform", &info.platform},
                                                                 {"Video driver", &info.driver},
                                                                 {"Presentation", &info.renderer},
                                                                 {"CPU", &info.cpu}};
    for (const auto& [name, value] : header)
        page += "<tr><th>" + std::string(name) + "</th><td class=\"score\">" + html_escape(*value) +
                "</td></tr>\n";
    page += "<tr><th>Pass length</th><td class=\"score\">" + std::to_string(pass_ms) +
            " ms</td></tr>\n</table>\n";
    if (passes.empty()) return page + "<p>No pass was measured.</p>\n</body>\n</html>\n";

    page +=
        "<h2>Score</h2>\n<table id=\"passes\">\n<tr><th>Pass</th><th>Frames</th><th>Ratio"
        "</th><th>Score</th></tr>\n";
    std::vector<std::uint32_t> counts;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::uint32_t frames = passes[i].result.frames;
        counts.push_back(frames);
        page += "<tr><td>" + std::to_string(i + 1) + "</td><td>" + std::to_string(frames) +
                "</td><td>" + html_escape(ratio_text(frames)) + "</td><td class=\"score\">" +
                score_cell(frames) + "</td></tr>\n";
    }
    page += "</table>\n";
    if (passes.size() > 1)
        page += "<p id=\"spread\">" +
                html_escape(spread_line(spread_of(counts), counts.size(), false)) + "</p>\n";

    const ReportPass& last = passes.back();
    const std::size_t n = std::min(last.draw_ns.size(), last.present_ns.size());
    std::vector<std::uint32_t> frames(n);
    for (std::size_t i = 0; i < n; ++i) frames[i] = sum_ns(last.draw_ns[i], last.present_ns[i]);
    const std::string which =
        passes.size() > 1 ? "pass " + std::to_string(passes.size()) + " (the last)" : "the pass";

    std::size_t bucket = 1;
    const std::vector<ChartPoint> points = chart_points(last, bucket);
    std::uint32_t worst = 0;
    for (const std::uint32_t ns : frames) worst = std::max(worst, ns);
    // The scales end at the 99th percentile: a few stalls would otherwise squeeze every other
    // frame into the bottom of the chart and the first bar of the histogram.
    const HistogramBins bins = histogram_bins(frames, percentile_ns(frames, 99));
    const std::string scale_end = bins.over == 0 ? ms(bins.top_ns) + " ms, the slowest frame"
                                                 : ms(bins.top_ns) + " ms, the 99th percentile";
    // A long pass draws the slowest frame of each bucket: its chart ends at the 99th
    // percentile of those points, or nearly every point would reach the top.
    std::vector<std::uint32_t> point_ns;
    for (const ChartPoint& p : points) point_ns.push_back(sum_ns(p.draw, p.present));
    const std::uint32_t chart_top = percentile_ns(point_ns, 99);
    std::size_t cut = 0;
    for (const std::uint32_t ns : point_ns) cut += ns > chart_top ? 1 : 0;
    page += "<h2>Frame times of " + which + "</h2>\n<p>" + std::to_string(n) +
            " frames timed; drawing (green) with presenting (orange) stacked on it, up to ";
    if (bucket > 1) {
        page += ms(chart_top) +
                " ms, the 99th percentile of the points drawn. Too many to draw: "
                "each of the " +
                std::to_string(points.size()) + " points is the slowest of " +
                std::to_string(bucket) + " frames.";
        if (cut > 0)
            page += " " + std::to_string(cut) + (cut == 1 ? " point" : " points") + ", up to " +
                    ms(worst) + " ms, cut at the top edge.";
    } else {
        page += scale_end + ".";
        if (cut > 0)
            page += " Slower than that: " + frames_text(cut) + ", up to " + ms(worst) +
                    " ms, cut at the top edge.";
    }
    if (last.result.frames > n)
        page +=
            " " + std::to_string(last.result.frames - n) + " frames were counted but not timed.";
    page += "</p>\n" + frame_chart(points, chart_top);
    page += "<h2>Histogram of frame times</h2>\n<p id=\"histogram-range\">" +
            std::to_string(kHistogramBins) + " bins from 0 to " + scale_end + ".";
    if (bins.over > 0)
        page += " The last bar (&gt; " + ms(bins.top_ns) +
                " ms) holds the slower ones: " + frames_text(bins.over) + ", up to " + ms(worst) +
                " ms.";
    page += " The tallest bar holds " + frames_text(tallest(bins)) + ".</p>\n" + histogram(bins);

    page +=
        "<h2>Percentiles</h2>\n<table id=\"percentiles\">\n<tr><th></th><th>Median</th>"
        "<th>90th</th><th>99th</th><th>Worst</th></tr>\n";
    const std::pair<const char*, const std::vector<std::uint32_t>*> rows[] = {
        {"Frame", &frames}, {"Drawing", &last.draw_ns}, {"Presenting", &last.present_ns}};
    for (const auto& [name, values] : rows) {
        std::vector<std::uint32_t> v(values->begin(), values->begin() + n);
        page += "<tr><th>" + std::string(name) + " (ms)</th>";
        for (const unsigned p : {50u, 90u, 99u, 100u})
            page += "<td>" + ms(percentile_ns(v, p)) + "</td>";
        page += "</tr>\n";
    }
    page += "</table>\n</body>\n</html>\n";
    return page;
}

bool write_report_file(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
        std::remove(temp.c_str());
        return false;
    }
    // Windows renames onto no existing file; the old page goes first there.
#ifdef _WIN32
    std::remove(path.c_str());
#endif
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
