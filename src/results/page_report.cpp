/*
 * Writes the report page of one measurement from its description, pass length and passes. The page
 * holds the description with the measurement's own rows, a table of passes with their validity and
 * score, and the spread of the valid counts with their chart. It then shows the frame times of the
 * last pass only, as a timeline, a log histogram and percentiles. The frame-time charts are all
 * scaled to that pass's own 99.9th percentile, so the timeline, histogram and text agree on one
 * top.
 */
#include "results/page_report.h"

#include <algorithm>
#include <cstdio>

#include "results/chart_figures.h"
#include "results/compare.h"
#include "results/figures.h"
#include "results/svg_charts.h"

namespace results {
namespace {

// Adds drawing and presenting times in 64 bits and caps the sum at the largest 32-bit value
// instead of letting it wrap.
std::uint32_t sum_ns(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t s = std::uint64_t{a} + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

std::string frames_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// Each score line is escaped on its own and the lines are joined with line breaks; a pass with no
// lines gets an empty cell.
std::string score_cell(const ReportPass& p) {
    std::string cell;
    for (const std::string& line : p.score_lines) {
        if (!cell.empty()) cell += "<br>";
        cell += html_escape(line);
    }
    return cell;
}

// Rounds to a whole percent, as in "37 %".
std::string percent_text(double percent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f %%", percent);
    return buf;
}

// The validity of a pass in words, with the class that colours it.
std::string validity_cell(const Pass& v) {
    std::string words, cls;
    const bool valid = counts(v);
    if (valid) {
        cls = "valid";
        words = "valid";
    } else {
        cls = "invalid";
        words = "not valid";
        // Each reason is escaped here, because the cell's other text holds markup and is written
        // unescaped.
        for (std::size_t i = 0; i < v.reasons.size(); ++i)
            words += (i == 0 ? ": " : "; ") + html_escape(v.reasons[i]);
    }
    if (v.busy == Checked::yes) {
        // Busy colouring is applied only to a valid pass; an invalid one keeps its red class.
        if (valid) cls = "busy";
        // A negative others_percent means no share was recorded, so the text says "much" instead
        // of a figure.
        words += "<br>busy: other processes used " +
                 (v.others_percent >= 0 ? percent_text(v.others_percent) : std::string("much")) +
                 " of the processors";
    } else if (v.others_percent >= 0) {
        words += "<br>other processes used " + percent_text(v.others_percent);
    }
    return "<td class=\"validity " + cls + "\">" + words + "</td>";
}

// Gives the median, 90th, 99th and 99.9th percentiles and the worst value; an empty list shows the
// worst as 0.
std::string percentile_row(const char* name, std::vector<std::uint32_t> values) {
    std::string row = "<tr><th>" + std::string(name) + " (ms)</th>";
    for (const unsigned permille : {500u, 900u, 990u, 999u})
        row += "<td>" + ms_text(permille_ns(values, permille)) + "</td>";
    const std::uint32_t worst =
        values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return row + "<td>" + ms_text(worst) + "</td></tr>\n";
}

}  // namespace

// `passes` is expected in measuring order; their dates give the measured range, and the last one's
// frames feed every chart below the pass table.
std::string report_page(const Description& description, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes) {
    Description rows = description;
    // The measurement's own rows are added to a copy, under a group named "Measurement", so the
    // caller's description is left unchanged.
    rows.push_back({"Measurement", "Pass length", std::to_string(pass_ms) + " ms"});
    rows.push_back({"Measurement", "Passes", std::to_string(passes.size())});
    std::string page = page_start("teskarn-score report");
    // The date line is skipped when the first pass has no date. The last pass's date is used as
    // given.
    if (!passes.empty() && !passes.front().date.empty()) {
        const std::string& first = passes.front().date;
        const std::string& last = passes.back().date;
        page += "<p id=\"measured\">Measured " +
                (passes.size() == 1 ? "on " + html_escape(first)
                                    : "from " + html_escape(first) + " to " + html_escape(last)) +
                " (the passes' ends).</p>\n";
    }
    page += description_table(rows);
    // With no pass, the page ends after the description, since every later part needs at least one
    // pass.
    if (passes.empty()) return page + "<p>No pass was measured.</p>\n" + page_end();

    page +=
        "<h2>Score</h2>\n<table id=\"passes\">\n<tr><th>Pass</th><th>Frames</th><th>Ratio</th>"
        "<th>Checks</th><th>Score</th></tr>\n";
    std::vector<std::uint32_t> valid_counts;
    // Only the colour is set here; counts, validity and busyness are filled per pass in the loop,
    // one entry each, so the three stay the same length.
    CountSeries series{"", "#1f77b4", {}, {}, {}};
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::uint32_t frames = passes[i].pass.frames;
        const Pass& v = passes[i].pass;
        if (counts(v)) valid_counts.push_back(frames);
        series.counts.push_back(frames);
        series.valid.push_back(counts(v));
        series.busy.push_back(v.busy == Checked::yes);
        page += std::string("<tr") + (counts(v) ? "" : " class=\"invalid\"") + "><td>" +
                std::to_string(i + 1) + "</td><td>" + std::to_string(frames) + "</td><td>" +
                html_escape(passes[i].ratio) + "</td>" + validity_cell(v) + "<td class=\"score\">" +
                score_cell(passes[i]) + "</td></tr>\n";
    }
    page += "</table>\n";
    // The number of passes that do not count, shown after the mean and behind the single-pass
    // note.
    const std::size_t left_out = passes.size() - valid_counts.size();
    // A spread and a chart need more than one pass. A single valid pass gets neither, and a single
    // invalid one gets only a note.
    if (passes.size() > 1) {
        page += "<p id=\"spread\">";
        if (valid_counts.empty())
            page += "No pass is valid: there is no mean.";
        else
            page += html_escape(spread_text(spread_of(valid_counts), valid_counts.size()));
        // The count of left-out passes is added only after a real mean, not after the "no mean"
        // sentence.
        if (left_out > 0 && !valid_counts.empty())
            page += "; " + std::to_string(left_out) + (left_out == 1 ? " pass" : " passes") +
                    " not valid left out";
        page += "</p>\n" + pass_counts_svg({series});
    } else if (left_out > 0) {
        page += "<p id=\"spread\">The pass is not valid: its score does not count.</p>\n";
    }

    const ReportPass& last = passes.back();
    // Draw and present times are paired by index, so only the shorter list's length is used, and
    // the percentile rows below are cut to the same n.
    const std::size_t n = std::min(last.draw_ns.size(), last.present_ns.size());
    std::vector<std::uint32_t> frames(n);
    for (std::size_t i = 0; i < n; ++i) frames[i] = sum_ns(last.draw_ns[i], last.present_ns[i]);
    const std::string which =
        passes.size() > 1 ? "pass " + std::to_string(passes.size()) + " (the last)" : "the pass";
    // The scales end at the pass's own 99.9th percentile: a few stalls would otherwise squeeze
    // every other frame into the bottom of the charts. The stalls are marked, and counted.
    const std::uint32_t top = permille_ns(frames, 999);
    const std::uint32_t worst =
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    // The timeline and histogram both get the same top, so their scales match the 99.9th
    // percentile named in the text.
    const FrameTimeline timeline = frame_timeline(frames, chart_buckets(n), top);
    const HistogramBins bins = histogram_bins(frames, top);

    page += "<h2>Frame times of " + which + "</h2>\n<p id=\"frames-about\">" + frames_text(n) +
            " timed (drawing and presenting), over " + fixed_text(timeline.length_s, 2) +
            " s cut into " + std::to_string(timeline.buckets.size()) + " buckets of " +
            fixed_text(timeline.bucket_s * 1000, 1) + " ms. The scale ends at " + ms_text(top) +
            " ms, the pass's 99.9th percentile";
    // bins.over counts the frames above the top. When there are none, the top is also the slowest
    // frame, and the text says so.
    if (bins.over > 0)
        page += "; " + frames_text(bins.over) + " slower than that, up to " + ms_text(worst) +
                " ms, are marked at the top edge with the slowest of their bucket.";
    else
        page += ", the slowest frame.";
    // A pass may count more frames than it timed; the difference is reported, and those frames are
    // missing from every chart.
    if (last.pass.frames > n)
        page += " " + std::to_string(last.pass.frames - n) + " frames were counted but not timed.";
    page += "</p>\n" + frame_time_svg(timeline, top);

    page += "<h2>Histogram of frame times</h2>\n<p id=\"histogram-range\">" +
            std::to_string(kChartHistogramBins) + " bins from 0 to " + ms_text(top) +
            " ms, the 99.9th percentile, counted on a log scale";
    if (bins.over > 0)
        page += "; the bar apart (&gt;) holds the " + frames_text(bins.over) +
                " slower than that, up to " + ms_text(worst) + " ms";
    page += ".</p>\n" + log_histogram_svg(bins);

    page +=
        "<h2>Percentiles</h2>\n<table id=\"percentiles\">\n<tr><th></th><th>Median</th>"
        "<th>90th</th><th>99th</th><th>99.9th</th><th>Worst</th></tr>\n";
    page += percentile_row("Frame", frames);
    // The drawing and presenting rows use the same first n frames as the Frame row, so the three
    // rows cover the same frames.
    page += percentile_row(
        "Drawing", std::vector<std::uint32_t>(last.draw_ns.begin(), last.draw_ns.begin() + n));
    page += percentile_row("Presenting", std::vector<std::uint32_t>(last.present_ns.begin(),
                                                                    last.present_ns.begin() + n));
    return page + "</table>\n" + page_end();
}

}  // namespace results
