/*
 * Builds the single-run HTML report and writes any page to disk. html_report copies the
 * description, appends two Measurement rows, then adds one table row per pass with its validity
 * and score. With several passes it adds a spread line and a chart of the counts. It ends with the
 * last pass's frame-time chart, histogram and percentiles, all scaled to that pass's 99.9th
 * percentile. histogram_bins and chart_buckets size those charts, and html_escape is applied to
 * dates, reasons and message lines before they enter the markup. write_report_file writes through
 * a temporary file and then renames it over the target.
 */
#include "html_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file_io.h"
#include "html_page.h"
#include "report_svg.h"
#include "score_report.h"

namespace {

// Adds in 64 bits and saturates at the 32-bit maximum, so a drawing time and a presenting time
// that together pass about 4.29 s stay at 0xFFFFFFFF instead of wrapping; 0xFFFFFFF0 + 0x20 gives
// 0xFFFFFFFF, not 0x10.
std::uint32_t sum_ns(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t s = std::uint64_t{a} + b;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

std::string frames_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// Joins the score message lines for `frames`, each escaped, with <br> placed only between them, so
// a single line gets no break.
std::string score_cell(std::uint32_t frames) {
    std::string cell;
    for (const std::string& line : score_message_lines(frames)) {
        if (!cell.empty()) cell += "<br>";
        cell += html_escape(line);
    }
    return cell;
}

// `share` is a fraction and %.0f rounds it, so 0.237 prints "24 %".
std::string percent_text(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f %%", share * 100);
    return buf;
}

// The validity of a pass in words, with the class that colours it.
std::string validity_cell(const PassValidity& v) {
    // The class is "valid" or "invalid", and a valid pass that was busy becomes "busy"; a busy
    // invalid pass keeps "invalid". Reasons follow as "not valid: a; b".
    std::string words, cls;
    if (v.valid) {
        cls = "valid";
        words = "valid";
    } else {
        cls = "invalid";
        words = "not valid";
        for (std::size_t i = 0; i < v.reasons.size(); ++i)
            words += (i == 0 ? ": " : "; ") + html_escape(v.reasons[i]);
    }
    if (v.busy) {
        if (v.valid) cls = "busy";
        // A negative others_share means the share is not known: a busy pass then says "much", and
        // a pass that is not busy adds nothing.
        words += "<br>busy: other processes used " +
                 (v.others_share >= 0 ? percent_text(v.others_share) : std::string("much")) +
                 " of the processors";
    } else if (v.others_share >= 0) {
        words += "<br>other processes used " + percent_text(v.others_share);
    }
    return "<td class=\"validity " + cls + "\">" + words + "</td>";
}

// Columns follow the header at 337: permilles 500, 900, 990 and 999 give the median, 90th, 99th
// and 99.9th, then the largest value, which is 0 for an empty list.
std::string percentile_row(const char* name, std::vector<std::uint32_t> values) {
    std::string row = "<tr><th>" + std::string(name) + " (ms)</th>";
    for (const unsigned permille : {500u, 900u, 990u, 999u})
        row += "<td>" + ms_text(permille_ns(values, permille)) + "</td>";
    const std::uint32_t worst =
        values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return row + "<td>" + ms_text(worst) + "</td></tr>\n";
}

}  // namespace

// Each frame at or below top_ns lands in bin ns*100/top_ns, computed in 64 bits. With top
// 20,000,000 ns, a 5,000,000 ns frame goes to bin 25, and a frame of exactly top gives 100,
// clamped into bin 99. Frames above top are counted in `over` with the slowest kept. When top is
// 0, only zero-length frames reach bin 0 and all others go to `over`.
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

// top*bin/100 in 64 bits: top 20 ms and bin 25 start at 5 ms; bin 100 gives top itself.
std::uint32_t histogram_bin_start_ns(const HistogramBins& h, std::size_t bin) {
    return static_cast<std::uint32_t>(std::uint64_t{h.top_ns} * bin / kHistogramBins);
}

// One bucket per 100 frames, held within 30..200 and then capped at the frame count. 1500 frames
// give 30 (15 raised), 8000 give 80, 50000 give 200, 12 give 12 and 0 gives 0.
std::size_t chart_buckets(std::size_t frames) {
    const std::size_t wanted =
        std::clamp(frames / kFramesPerChartBucket, kMinChartBuckets, kMaxChartBuckets);
    return std::min(wanted, frames);
}

// Replaces the five characters &, <, >, " and ', so the result may stand in element text or in an
// attribute quoted with either quote mark; every other byte passes unchanged.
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

std::string html_report(const Description& description, std::uint32_t pass_ms,
                        const std::vector<ReportPass>& passes) {
    // A copy, so the caller's description is untouched by the two Measurement rows.
    Description rows = description;
    rows.push_back({"Measurement", "Pass length", std::to_string(pass_ms) + " ms"});
    rows.push_back({"Measurement", "Passes", std::to_string(passes.size())});
    std::string page = page_start("teskarn-score report");
    // The dates are the first and last passes' end times; they are shown only when the first pass
    // has one.
    if (!passes.empty() && !passes.front().result.date.empty()) {
        const std::string& first = passes.front().result.date;
        const std::string& last = passes.back().result.date;
        page += "<p id=\"measured\">Measured " +
                (passes.size() == 1 ? "on " + html_escape(first)
                                    : "from " + html_escape(first) + " to " + html_escape(last)) +
                " (the passes' ends).</p>\n";
    }
    page += description_table(rows);
    // With no passes the page stops after the description; everything below needs at least one
    // pass.
    if (passes.empty()) return page + "<p>No pass was measured.</p>\n" + page_end();

    page +=
        "<h2>Score</h2>\n<table id=\"passes\">\n<tr><th>Pass</th><th>Frames</th><th>Ratio</th>"
        "<th>Checks</th><th>Score</th></tr>\n";
    // Only valid counts feed the mean and spread, while `series` keeps every count with its
    // validity flag for the chart.
    std::vector<std::uint32_t> valid_counts;
    CountSeries series{"", "#1f77b4", {}, {}};
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::uint32_t frames = passes[i].result.frames;
        const PassValidity& v = passes[i].validity;
        if (v.valid) valid_counts.push_back(frames);
        series.counts.push_back(frames);
        series.valid.push_back(v.valid);
        page += std::string("<tr") + (v.valid ? "" : " class=\"invalid\"") + "><td>" +
                std::to_string(i + 1) + "</td><td>" + std::to_string(frames) + "</td><td>" +
                html_escape(ratio_text(frames)) + "</td>" + validity_cell(v) +
                "<td class=\"score\">" + score_cell(frames) + "</td></tr>\n";
    }
    page += "</table>\n";
    const std::size_t left_out = passes.size() - valid_counts.size();
    // Several passes get a spread line and chart; a single invalid pass gets one sentence; a
    // single valid pass gets neither.
    if (passes.size() > 1) {
        page += "<p id=\"spread\">";
        if (valid_counts.empty())
            page += "No pass is valid: there is no mean.";
        else
            page += html_escape(spread_line(spread_of(valid_counts), valid_counts.size(), false));
        if (left_out > 0 && !valid_counts.empty())
            page += "; " + std::to_string(left_out) + (left_out == 1 ? " pass" : " passes") +
                    " not valid left out";
        page += "</p>\n" + pass_counts_svg({series});
    } else if (left_out > 0) {
        page += "<p id=\"spread\">The pass is not valid: its score does not count.</p>\n";
    }

    const ReportPass& last = passes.back();
    // Only the last pass is timed in detail. Using the shorter of the two time lists keeps each
    // draw/present pairing in range; any frames counted beyond n are reported at 324.
    const std::size_t n = std::min(last.draw_ns.size(), last.present_ns.size());
    std::vector<std::uint32_t> frames(n);
    for (std::size_t i = 0; i < n; ++i) frames[i] = sum_ns(last.draw_ns[i], last.present_ns[i]);
    const std::string which =
        passes.size() > 1 ? "pass " + std::to_string(passes.size()) + " (the last)" : "the pass";
    // The scales end at the pass's own 99.9th percentile: a few stalls would otherwise squeeze
    // every other frame into the bottom of the charts. The stalls are marked, and counted.
    const std::uint32_t top = permille_ns(frames, 999);
    // The true slowest frame, named in the text because the scale `top` may lie below it.
    const std::uint32_t worst =
        frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    const FrameTimeline timeline = frame_timeline(frames, chart_buckets(n), top);
    const HistogramBins bins = histogram_bins(frames, top);

    page += "<h2>Frame times of " + which + "</h2>\n<p id=\"frames-about\">" + frames_text(n) +
            " timed (drawing and presenting), over " + fixed_text(timeline.length_s, 2) +
            " s cut into " + std::to_string(timeline.buckets.size()) + " buckets of " +
            fixed_text(timeline.bucket_s * 1000, 1) + " ms. The scale ends at " + ms_text(top) +
            " ms, the pass's 99.9th percentile";
    // Frames above the 99.9th percentile exist only when `over` is nonzero; otherwise `top` is
    // itself the slowest frame.
    if (bins.over > 0)
        page += "; " + frames_text(bins.over) + " slower than that, up to " + ms_text(worst) +
                " ms, are marked at the top edge with the slowest of their bucket.";
    else
        page += ", the slowest frame.";
    if (last.result.frames > n)
        page +=
            " " + std::to_string(last.result.frames - n) + " frames were counted but not timed.";
    page += "</p>\n" + frame_time_svg(timeline, top);

    page += "<h2>Histogram of frame times</h2>\n<p id=\"histogram-range\">" +
            std::to_string(kHistogramBins) + " bins from 0 to " + ms_text(top) +
            " ms, the 99.9th percentile, counted on a log scale";
    if (bins.over > 0)
        page += "; the bar apart (&gt;) holds the " + frames_text(bins.over) +
                " slower than that, up to " + ms_text(worst) + " ms";
    page += ".</p>\n" + log_histogram_svg(bins);

    page +=
        "<h2>Percentiles</h2>\n<table id=\"percentiles\">\n<tr><th></th><th>Median</th>"
        "<th>90th</th><th>99th</th><th>99.9th</th><th>Worst</th></tr>\n";
    page += percentile_row("Frame", frames);
    // Drawing and presenting are cut to the same n frames, so all three rows describe the same
    // frames.
    page += percentile_row(
        "Drawing", std::vector<std::uint32_t>(last.draw_ns.begin(), last.draw_ns.begin() + n));
    page += percentile_row("Presenting", std::vector<std::uint32_t>(last.present_ns.begin(),
                                                                    last.present_ns.begin() + n));
    return page + "</table>\n" + page_end();
}

bool write_report_file(const std::string& path, const std::string& text, std::string& error) {
    // The temporary sits beside the target as "<path>.tmp", so the rename stays within one folder.
    const std::string temp = path + ".tmp";
    FILE* f = host::open_stdio(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is saved straight after fwrite because fclose may change it. The message then uses
    // fclose's errno when only the close failed, and the write's errno otherwise.
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
        host::remove_file(temp.c_str());
        return false;
    }
    // The whole page replaces an earlier one at once, or not at all.
    if (!host::rename_file(temp.c_str(), path.c_str())) {
        // On a failed rename the temporary is removed, so no .tmp file is left beside the page.
        error = "cannot write " + path + ": cannot replace it with " + temp;
        host::remove_file(temp.c_str());
        return false;
    }
    return true;
}
