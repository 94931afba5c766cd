/*
 * Builds the HTML page that compares runs against the first, run A. compare_page calls
 * compare_runs once and hands its result, indexed like `runs`, to the runs table, the verdicts,
 * the busy note and the differences, while the charts and the descriptions table read the runs
 * directly. Run i is shown with run_letter(i) and colour_of(i) in every section, so table rows,
 * chart series and description columns line up. The sections are appended in a fixed order between
 * page_start and page_end, with the caller's parts.before and parts.after around them.
 */
#include "results/page_compare.h"

#include <algorithm>
#include <cmath>

#include "results/facts.h"
#include "results/history_text.h"
#include "results/page_html.h"
#include "results/svg_charts.h"

namespace results {
namespace {

// Told apart on the charts; the colours repeat past the tenth run.
constexpr const char* kColours[] = {"#1f77b4", "#e6550d", "#2ca02c", "#9467bd", "#8c564b",
                                    "#d62728", "#17becf", "#bcbd22", "#7f7f7f", "#e377c2"};
// The frame histograms' last bin has no upper edge; the page draws it up to this.
constexpr double kTopEdgeMs = 1000;

// With ten colours, the run at index 10 takes the first colour again.
const char* colour_of(std::size_t i) {
    return kColours[i % std::size(kColours)];
}

std::string letter_cell(std::size_t i) {
    return "<th style=\"color:" + std::string(colour_of(i)) + "\">" + run_letter(i) + "</th>";
}

// The run's own columns: who, when, where, of what length, how many of its passes counted.
std::string run_cells(const NamedRun& named, const Figures& f) {
    const Run& run = named.run;
    std::string name = named.name;
    // The label is added only when it says more than the name, as in "r2.json (fast)".
    if (!run.label.empty() && run.label != named.name) name += " (" + run.label + ")";
    // Only the first 12 bytes of the machine name are shown; a run with pass_ms 0 shows "-" for
    // its pass length.
    return "<td class=\"value\">" + words_html(name) + "</td>" +
           (run.date.empty() ? std::string("<td class=\"date\">-</td>") : date_cell(run.date)) +
           "<td class=\"value\">" +
           html_escape(run.machine.empty() ? "-" : run.machine.substr(0, 12)) + "</td><td>" +
           (run.pass_ms ? html_escape(pass_length_text(run.pass_ms)) : std::string("-")) +
           "</td><td>" + html_escape(valid_text(f)) + "</td><td" +
           (f.busy > 0 ? " class=\"busy\"" : "") + ">" + html_escape(busy_text(f)) + "</td>";
}

std::string against_cells(std::size_t i, const AgainstBaseline& a) {
    // Row 0 is A itself, so its two columns read "baseline" and a dash.
    if (i == 0) return "<td class=\"value\">baseline</td><td>&#8212;</td>";
    // A baseline with no pass that counts has no mean to stand against.
    if (!a.comparable)
        return "<td colspan=\"2\" class=\"value invalid\">nothing to compare: A has no valid "
               "pass</td>";
    const Comparison& c = a.comparison;
    // The difference is this run's mean minus A's: means 240.0 for A and 236.5 for B give -3.5,
    // and any difference of 0 or more gets an explicit "+".
    const double frames = c.b.mean - c.a.mean;
    // A figure and its unit stay on one line (&#160;), whatever the column's width.
    std::string against = (frames >= 0 ? "+" : "") + fixed_text(frames, 1) + "&#160;frames";
    // The percent is printed as a magnitude with "above" or "below", so no sign appears on it.
    if (c.has_percent)
        against += " (" + fixed_text(std::fabs(c.difference_percent), 1) + "&#160;% " +
                   (c.difference_percent >= 0 ? "above" : "below") + " A)";
    // Without enough valid passes on both sides, no p value is shown.
    return "<td class=\"value\">" + against + "</td><td class=\"value verdict\">" +
           (!c.testable ? std::string("needs 2 or more valid passes a side")
                        : std::string(c.beyond_noise ? "beyond the noise" : "within the noise") +
                              " (p&#160;=&#160;" + fixed_text(c.p, 3) + ")") +
           "</td>";
}

// `compared` must hold one entry per run, in the same order.
std::string runs_table(const std::vector<NamedRun>& runs,
                       const std::vector<AgainstBaseline>& compared) {
    std::string html =
        "<table id=\"runs\">\n<tr><th></th><th>Run</th><th>Date</th><th>Machine</th>"
        "<th>Pass</th><th>Valid</th><th>Busy</th><th>Mean</th><th>Standard "
        "deviation</th><th>Range</th><th>Against A</th><th>Welch's t-test</th></tr>\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Figures& f = compared[i].figures;
        html += "<tr class=\"run\">" + letter_cell(i) + run_cells(runs[i], f);
        // A run with no counted pass fills the five figure columns with one cell, and
        // against_cells is not called for it.
        if (f.counted.empty()) {
            html += "<td colspan=\"5\" class=\"invalid\">no valid pass</td></tr>\n";
            continue;
        }
        // A single counted pass has no standard deviation, so a dash stands in that column.
        html += "<td>" + fixed_text(f.spread.mean, 1) + "</td><td>" +
                (f.counted.size() > 1 ? fixed_text(f.spread.stdev, 1) : std::string("&#8212;")) +
                "</td><td>" + std::to_string(f.spread.min) + "-" + std::to_string(f.spread.max) +
                "</td>" + against_cells(i, compared[i]) + "</tr>\n";
    }
    return html + "</table>\n";
}

// Each run's difference from A and the test's verdict in full, as the command line words it.
std::string verdicts(const std::vector<AgainstBaseline>& compared) {
    std::string html;
    // Starts at 1 since A has no verdict against itself; runs that cannot be compared are left
    // out, and with none left the list is omitted.
    for (std::size_t i = 1; i < compared.size(); ++i) {
        if (!compared[i].comparable) continue;
        const Comparison& c = compared[i].comparison;
        html += "<li>" + run_letter(i) + ": ";
        if (c.has_percent) html += run_letter(i) + "'s mean is " + relative_text(c, "A") + "'s. ";
        html += html_escape(welch_text(c)) + "</li>\n";
    }
    return html.empty() ? html : "<ul id=\"verdicts\">\n" + html + "</ul>\n";
}

std::string busy_note(const std::vector<AgainstBaseline>& compared) {
    std::string counts;
    std::size_t busy = 0;
    for (std::size_t i = 0; i < compared.size(); ++i) {
        busy += compared[i].figures.busy;
        // Builds "x of A's, y of B's and z of C's": no separator before the first, " and " before
        // the last, ", " between the others; two runs with 0 and 2 busy passes give "0 of A's and
        // 2 of B's".
        counts += std::string(i == 0                     ? ""
                              : i + 1 == compared.size() ? " and "
                                                         : ", ") +
                  std::to_string(compared[i].figures.busy) + " of " + run_letter(i) + "'s";
    }
    // The note is dropped only when no run has a busy pass; otherwise every run's count is listed,
    // zeros too.
    if (busy == 0) return "";
    return "<p id=\"busy\" class=\"busy\">Busy: " + counts +
           " valid passes ran while other programs used more than a quarter of the processors "
           "(ringed on the chart); their counts are likely low.</p>\n";
}

std::string differences(const std::vector<AgainstBaseline>& compared) {
    std::string html = "<h2>What differs from A</h2>\n<ul id=\"differences\">\n";
    for (std::size_t i = 1; i < compared.size(); ++i) {
        const std::vector<std::string>& d = compared[i].differs;
        // An empty list reads "the same description"; otherwise the differences are joined with ";
        // ".
        html += "<li>" + run_letter(i) + ": " +
                (d.empty() ? std::string("the same description") : std::string());
        for (std::size_t k = 0; k < d.size(); ++k) html += (k ? "; " : "") + html_escape(d[k]);
        html += "</li>\n";
    }
    return html + "</ul>\n";
}

std::string counts_chart(const std::vector<NamedRun>& runs) {
    std::vector<CountSeries> series;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Each series holds every pass of its run, counted or not, with whether counts(p) takes it
        // and whether it was checked busy.
        CountSeries s{run_letter(i), colour_of(i), {}, {}, {}};
        for (const Pass& p : runs[i].run.passes) {
            s.counts.push_back(p.frames);
            s.valid.push_back(counts(p));
            s.busy.push_back(p.busy == Checked::yes);
        }
        series.push_back(std::move(s));
    }
    return pass_counts_svg(series);
}

std::string frame_times(const std::vector<NamedRun>& runs) {
    std::vector<FrameHistogram> histograms;
    histograms.reserve(runs.size());
    // The chart's right edge is the largest edge_of_999 among runs with frame times; it stays 0
    // when no run has any.
    double right_ms = 0;
    for (const NamedRun& named : runs) {
        histograms.push_back(run_frame_times(named.run, kTopEdgeMs));
        if (!histograms.back().counts.empty())
            right_ms = std::max(right_ms, edge_of_999(histograms.back()));
    }
    std::vector<DistributionSeries> shown;
    std::string notes;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const FrameHistogram& h = histograms[i];
        if (h.counts.empty()) {
            notes += "<li>" + run_letter(i) + ": no frame times recorded</li>\n";
            continue;
        }
        shown.push_back({run_letter(i), colour_of(i), &h});
        std::uint64_t total = 0, beyond = 0;
        for (std::size_t k = 0; k < h.counts.size(); ++k) {
            total += h.counts[k];
            // Frames in bins whose edge reaches right_ms are reported as right of the chart;
            // beyond can be nonzero only when total is, so the percent never divides by zero.
            if (h.edges_ms[k] >= right_ms) beyond += h.counts[k];
        }
        notes += "<li>" + run_letter(i) + ": " + std::to_string(total) + " frames" +
                 (beyond > 0 ? ", " + std::to_string(beyond) + " of them (" +
                                   fixed_text(100.0 * beyond / total, 2) + " %) slower than " +
                                   fixed_text(right_ms, 3) + " ms, right of the chart"
                             : std::string()) +
                 "</li>\n";
    }
    std::string html = "<h2>Frame times</h2>\n<ul id=\"distribution-notes\">\n" + notes + "</ul>\n";
    // The chart is drawn only when at least one run has frame times; the notes are written either
    // way.
    if (!shown.empty()) html += distributions_svg(shown, right_ms);
    return html;
}

std::string descriptions_table(const std::vector<NamedRun>& runs) {
    // Keys are gathered in first-seen order across runs, A's first.
    std::vector<std::string> keys;
    for (const NamedRun& named : runs)
        for (const Fact& f : named.run.description)
            if (std::find(keys.begin(), keys.end(), f.key) == keys.end()) keys.push_back(f.key);
    // In the description's groups, so that each heading comes once.
    struct Row {
        std::string group, label, key;
    };
    std::vector<Row> rows;
    for (const std::string& k : keys) {
        const FactInfo* info = fact_info(k);
        // A key fact_info does not know gets no group and its own key as label.
        rows.push_back({info ? info->group : "", info ? info->label : k, k});
    }
    const std::vector<std::string>& groups = fact_groups();
    // Groups sort by their place in fact_groups; a group not found there matches the end and sorts
    // last, and stable_sort keeps first-seen order within each group.
    std::stable_sort(rows.begin(), rows.end(), [&groups](const Row& a, const Row& b) {
        return std::find(groups.begin(), groups.end(), a.group) <
               std::find(groups.begin(), groups.end(), b.group);
    });
    std::string table = "<table id=\"descriptions\">\n<tr><th></th>";
    for (std::size_t i = 0; i < runs.size(); ++i) table += letter_cell(i);
    table += "</tr>\n";
    const std::string* group = nullptr;
    std::size_t differing = 0;
    for (const Row& r : rows) {
        // A heading is written when the group changes and is not empty; rows without a group get
        // none.
        if ((group == nullptr || *group != r.group) && !r.group.empty())
            table += "<tr class=\"group\"><th colspan=\"" + std::to_string(runs.size() + 1) +
                     "\">" + html_escape(r.group) + "</th></tr>\n";
        group = &r.group;
        std::vector<const Fact*> values;
        bool differs = false;
        for (const NamedRun& named : runs) {
            const Fact* v = find_fact(named.run, r.key);
            values.push_back(v);
            // A row differs when any run lacks the fact, A included, or when any value's text
            // differs from A's.
            differs |= v == nullptr || values.front() == nullptr ||
                       fact_text(*v) != fact_text(*values.front());
        }
        differing += differs ? 1 : 0;
        table += std::string("<tr") + (differs ? " class=\"differs\"" : "") + "><th>" +
                 html_escape(r.label) + "</th>";
        for (const Fact* v : values)
            table += v == nullptr ? "<td class=\"value empty\">not given</td>"
                                  : "<td class=\"value\">" + words_html(fact_text(*v)) + "</td>";
        table += "</tr>\n";
    }
    // Rows are counted, not runs: two differing facts read "2 lines differ (marked)."
    const std::string said =
        differing == 0 ? std::string("The descriptions are the same.")
                       : std::to_string(differing) +
                             (differing == 1 ? " line differs" : " lines differ") + " (marked).";
    return "<h2>What produced them</h2>\n<p id=\"description-differences\">" + said + "</p>\n" +
           table + "</table>\n";
}

}  // namespace

std::string compare_page(const std::vector<NamedRun>& runs, const ComparePageParts& parts) {
    // With no title given, the default names the number of runs, as in "teskarn-score comparison
    // of 3 runs".
    std::string page = page_start(parts.title.empty() ? "teskarn-score comparison of " +
                                                            std::to_string(runs.size()) + " runs"
                                                      : parts.title);
    page += parts.before;
    const std::vector<AgainstBaseline> compared = compare_runs(runs);
    page +=
        "<p>A is the baseline. Counts of valid passes only; a pass that is not valid is drawn "
        "hollow and left out, a busy one (other programs used more than a quarter of the "
        "processors) counts but is ringed. Welch's t-test, two-sided, 5 % level.</p>\n";
    page += runs_table(runs, compared) + verdicts(compared) + busy_note(compared);
    // The differences list starts at B, so it is shown only when there is more than one run.
    if (runs.size() > 1) page += differences(compared);
    page += "<h2>Scores</h2>\n" + counts_chart(runs) + frame_times(runs) + descriptions_table(runs);
    return page + parts.after + page_end();
}

}  // namespace results
