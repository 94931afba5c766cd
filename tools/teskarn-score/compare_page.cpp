// The comparison page of two results files (html_compare_report in html_report.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "html_page.h"
#include "html_report.h"
#include "report_svg.h"
#include "results/compare.h"
#include "results/figures.h"

namespace {

// A's and B's colours are used alike in the score rows, the pass-count chart and the
// distributions.
constexpr const char* kColourA = "#1f77b4";
constexpr const char* kColourB = "#e6550d";

// Empty when `h` can be drawn; otherwise why not.
std::string histogram_fault(const FrameHistogram& h) {
    // Checks are made in order. Edges must number one more than counts: 3 edges for 2 counts pass,
    // 2 for 2 are refused. Each edge must be finite, non-negative and strictly above the one
    // before, and at least one frame must be counted.
    if (h.edges_ms.empty() && h.counts.empty()) return "the file holds no frame times";
    if (h.edges_ms.size() != h.counts.size() + 1)
        return std::to_string(h.edges_ms.size()) + " bin edges for " +
               std::to_string(h.counts.size()) + " counts";
    for (std::size_t i = 0; i < h.edges_ms.size(); ++i) {
        if (!std::isfinite(h.edges_ms[i]) || h.edges_ms[i] < 0)
            return "bin edge " + std::to_string(i + 1) + " is not a time";
        // Equal neighbouring edges are refused as well as falling ones.
        if (i > 0 && !(h.edges_ms[i] > h.edges_ms[i - 1]))
            return "bin edge " + std::to_string(i + 1) + " does not follow the one before";
    }
    std::uint64_t total = 0;
    for (const std::uint64_t c : h.counts) total += c;
    if (total == 0) return "no frame is counted in it";
    return "";
}

// Called only for histograms that passed histogram_fault, so the total it gives is never zero.
std::uint64_t total_of(const FrameHistogram& h) {
    std::uint64_t total = 0;
    for (const std::uint64_t c : h.counts) total += c;
    return total;
}

struct Summary {
    std::size_t valid = 0;
    // Only valid passes are summed; a valid pass that was busy is counted in both `valid` and
    // `busy`.
    std::size_t busy = 0;  // of the valid
    double mean = 0, sd = 0;
    std::uint32_t min = 0, max = 0;
};

Summary summary_of(const ComparedFile& f) {
    Summary s;
    double sum = 0;
    for (const ComparedPass& p : f.passes) {
        if (!p.valid) continue;
        s.busy += p.busy ? 1 : 0;
        // Testing s.valid == 0 seeds the minimum and maximum from the first valid pass.
        if (s.valid == 0 || p.frames < s.min) s.min = p.frames;
        if (s.valid == 0 || p.frames > s.max) s.max = p.frames;
        ++s.valid;
        sum += p.frames;
    }
    if (s.valid == 0) return s;
    s.mean = sum / static_cast<double>(s.valid);
    double squares = 0;
    for (const ComparedPass& p : f.passes)
        if (p.valid) squares += (p.frames - s.mean) * (p.frames - s.mean);
    // This is the sample deviation, dividing by valid-1: frames 10, 12 and 14 give a mean of 12,
    // squares of 8 and sd sqrt(8/2) = 2. With a single valid pass sd stays 0.
    if (s.valid > 1) s.sd = std::sqrt(squares / static_cast<double>(s.valid - 1));
    return s;
}

// The frame histograms' last bin has no upper edge; the page draws it up to this.
constexpr double kTopEdgeMs = 1000;

// Frames of the valid passes only, in pass order, as compare_counts takes them.
std::vector<std::uint32_t> valid_counts(const ComparedFile& f) {
    std::vector<std::uint32_t> counts;
    for (const ComparedPass& p : f.passes)
        if (p.valid) counts.push_back(p.frames);
    return counts;
}

// The row holds passes, valid, busy, mean, deviation and range. With no valid pass one cell spans
// the last three, and with exactly one an em dash stands for the deviation.
std::string score_row(const ComparedFile& f, const char* colour) {
    const Summary s = summary_of(f);
    std::string row = "<tr><th style=\"color:" + std::string(colour) + "\">" + html_escape(f.name) +
                      "</th><td>" + std::to_string(f.passes.size()) + "</td><td>" +
                      std::to_string(s.valid) + "</td><td" + (s.busy > 0 ? " class=\"busy\"" : "") +
                      ">" + std::to_string(s.busy) + "</td>";
    if (s.valid == 0) return row + "<td colspan=\"3\" class=\"invalid\">no valid pass</td></tr>\n";
    return row + "<td>" + fixed_text(s.mean, 1) + "</td><td>" +
           (s.valid > 1 ? fixed_text(s.sd, 1) : std::string("&#8212;")) + "</td><td>" +
           std::to_string(s.min) + "-" + std::to_string(s.max) + "</td></tr>\n";
}

}  // namespace

ComparedFile compared_side(const results::NamedRun& named) {
    ComparedFile side;
    side.name = named.name;
    side.description = run_description_rows(named.run);
    for (const results::Pass& p : named.run.passes)
        side.passes.push_back({p.frames, results::counts(p), p.busy == results::Checked::yes});
    side.frame_times = run_frame_times(named.run, kTopEdgeMs);
    return side;
}

std::string html_compare_report(const ComparedFile& a, const ComparedFile& b) {
    std::string page = page_start("teskarn-score comparison");
    page += "<p>A: " + html_escape(a.name) + "<br>B: " + html_escape(b.name) + "</p>\n";

    std::size_t differing = 0;
    const std::string pair = description_pair_table(a.description, b.description, "A", "B");
    // The differing lines are counted from the markup description_pair_table made: each
    // class="differs" found is one line, and searching on from at+1 counts each occurrence once.
    for (std::size_t at = pair.find("class=\"differs\""); at != std::string::npos;
         at = pair.find("class=\"differs\"", at + 1))
        ++differing;
    page += "<h2>What produced them</h2>\n<p id=\"differences\">";
    page += differing == 0
                ? std::string("The descriptions are the same.")
                : std::to_string(differing) + (differing == 1 ? " line differs" : " lines differ") +
                      " (marked).";
    page += "</p>\n" + pair;

    page +=
        "<h2>Scores</h2>\n<p>Counts of valid passes only; a pass that is not valid is drawn "
        "hollow and left out. A busy pass (other programs used more than a quarter of the "
        "processors) counts, but its count is likely low.</p>\n<table id=\"scores\">\n<tr><th>"
        "</th><th>Passes</th><th>Valid</th><th>Busy</th><th>Mean</th><th>Standard "
        "deviation</th><th>Range</th></tr>\n";
    page += score_row(a, kColourA) + score_row(b, kColourB) + "</table>\n";
    const Summary sa = summary_of(a), sb = summary_of(b);
    // Means are compared only when both sides have valid passes, and the percentage line appears
    // only when the comparison has one.
    if (sa.valid > 0 && sb.valid > 0) {
        const results::Comparison c = results::compare_counts(valid_counts(a), valid_counts(b));
        if (c.has_percent)
            page +=
                "<p id=\"difference\">B's mean is " + results::relative_text(c, "A") + "'s.</p>\n";
        page += "<p id=\"verdict\">" + html_escape(results::welch_text(c)) + "</p>\n";
    }
    if (sa.busy + sb.busy > 0) {
        page += "<p id=\"busy\" class=\"busy\">Busy: " + std::to_string(sa.busy) + " of A's and " +
                std::to_string(sb.busy) +
                " of B's valid passes ran while other programs used more than a quarter of the "
                "processors; their counts are likely low.</p>\n";
    }
    std::vector<CountSeries> series;
    // The chart takes every pass with its validity flag, so passes that are not valid can be drawn
    // hollow.
    for (const auto& [file, colour] : {std::pair{&a, kColourA}, std::pair{&b, kColourB}}) {
        CountSeries s{file == &a ? "A" : "B", colour, {}, {}};
        for (const ComparedPass& p : file->passes) {
            s.counts.push_back(p.frames);
            s.valid.push_back(p.valid);
        }
        series.push_back(s);
    }
    page += pass_counts_svg(series);

    page += "<h2>Frame times</h2>\n";
    std::vector<DistributionSeries> shown;
    double right_ms = 0;
    std::string notes, faults;
    // Each side either joins `shown` or gets a line in `faults`. right_ms is the largest
    // edge_of_999 among the shown sides, so both share one horizontal scale.
    for (const auto& [file, colour, letter] :
         {std::tuple{&a, kColourA, "A"}, std::tuple{&b, kColourB, "B"}}) {
        const std::string fault = histogram_fault(file->frame_times);
        if (!fault.empty()) {
            faults +=
                "<li>" + std::string(letter) + ": not drawn, " + html_escape(fault) + "</li>\n";
            continue;
        }
        shown.push_back({letter, colour, &file->frame_times});
        right_ms = std::max(right_ms, edge_of_999(file->frame_times));
    }
    for (const DistributionSeries& s : shown) {
        const FrameHistogram& h = *s.histogram;
        std::uint64_t beyond = 0;
        // A bin counts as beyond when its lower edge is at or past right_ms. With edges 0, 1, 2,
        // 3, counts 5, 3, 2 and right_ms 2, only the last bin counts: 2 of 10 frames, 20.00 %.
        // Indexing edges by a count's index stays in range, since edges number one more.
        for (std::size_t i = 0; i < h.counts.size(); ++i)
            if (h.edges_ms[i] >= right_ms) beyond += h.counts[i];
        const std::uint64_t total = total_of(h);
        notes += "<li>" + s.name + ": " + std::to_string(total) + " frames" +
                 (beyond > 0 ? ", " + std::to_string(beyond) + " of them (" +
                                   fixed_text(100.0 * beyond / total, 2) + " %) slower than " +
                                   fixed_text(right_ms, 3) + " ms, right of the chart"
                             : std::string()) +
                 "</li>\n";
    }
    // The notes come before the faults. The list is written even when neither side is drawn, but
    // the chart only when at least one side is.
    page += "<ul id=\"distribution-notes\">\n" + notes + faults + "</ul>\n";
    if (!shown.empty()) page += distributions_svg(shown, right_ms);
    return page + page_end();
}
