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

std::string frame_chart(const std::vector<ChartPoint>& points, std::uint32_t top_ns) {
    const double top = top_ns == 0 ? 1.0 : top_ns;
    const double step = points.size() > 1 ? double(kWidth) / (points.size() - 1) : 0;
    auto y = [&](std::uint32_t ns) { return fixed(kHeight - kHeight * (ns / top), 1); };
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
    svg += "</svg>\n";
    return svg;
}

constexpr int kBins = 40;

std::string histogram(const std::vector<std::uint32_t>& frames, std::uint32_t worst) {
    std::vector<std::size_t> bins(kBins, 0);
    const double width = worst == 0 ? 1.0 : (worst + 1.0) / kBins;
    for (const std::uint32_t ns : frames) ++bins[std::min<std::size_t>(kBins - 1, ns / width)];
    const std::size_t most = frames.empty() ? 1 : *std::max_element(bins.begin(), bins.end());
    std::string svg = "<svg id=\"histogram\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\">\n";
    const double bar = double(kWidth) / kBins;
    for (int i = 0; i < kBins; ++i) {
        if (bins[i] == 0) continue;
        const double h = kHeight * double(bins[i]) / most;
        svg += "<rect fill=\"#264653\" x=\"" + fixed(i * bar, 1) + "\" y=\"" +
               fixed(kHeight - h, 1) + "\" width=\"" + fixed(bar - 1, 1) + "\" height=\"" +
               fixed(h, 1) + "\"><title>" + ms(static_cast<std::uint32_t>(i * width)) + "-" +
               ms(static_cast<std::uint32_t>((i + 1) * width)) + " ms: " + std::to_string(bins[i]) +
               " frames</title></rect>\n";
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
        "svg{border:1px solid #bbb;display:block;margin:.5em 0}\n"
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
    page += "<h2>Frame times of " + which + "</h2>\n<p>" + std::to_string(n) +
            " frames timed; drawing (green) with presenting (orange) stacked on it, up to " +
            ms(worst) + " ms.";
    if (bucket > 1)
        page += " Too many to draw: each of the " + std::to_string(points.size()) +
                " points is the slowest of " + std::to_string(bucket) + " frames.";
    if (last.result.frames > n)
        page +=
            " " + std::to_string(last.result.frames - n) + " frames were counted but not timed.";
    page += "</p>\n" + frame_chart(points, worst);
    page += "<h2>Histogram of frame times</h2>\n<p>" + std::to_string(kBins) + " bins from 0 to " +
            ms(worst) + " ms.</p>\n" + histogram(frames, worst);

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
