// The page of --compare with --report (compare_runs_page in compare_runs.h).
#include <algorithm>
#include <cmath>

#include "compare_runs_page.h"
#include "html_page.h"
#include "html_report.h"
#include "report_svg.h"
#include "results/facts.h"
#include "results/history_text.h"

namespace {

// Told apart on the charts; the colours repeat past the tenth run.
// A digest or a long name wraps inside its cell rather than pushing the table past the page.
constexpr const char* kWrapStyle = "<style>td.value{overflow-wrap:anywhere}</style>\n";
constexpr const char* kColours[] = {"#1f77b4", "#e6550d", "#2ca02c", "#9467bd", "#8c564b",
                                    "#d62728", "#17becf", "#bcbd22", "#7f7f7f", "#e377c2"};
// The frame histograms' last bin has no upper edge; the page draws it up to this.
constexpr double kTopEdgeMs = 1000;

using results::run_letter;

// The index wraps over the ten colours, so run 12 (M) takes the third colour.
const char* colour_of(std::size_t i) {
    return kColours[i % std::size(kColours)];
}

// Rows are the union of every run's description keys, in the order they were first seen. A row is
// marked as differing when any run lacks the key, when A lacks it, or when a run's text differs
// from A's.
std::string descriptions_table(const std::vector<results::NamedRun>& runs) {
    std::vector<std::string> keys;
    for (const results::NamedRun& named : runs)
        for (const results::Fact& f : named.run.description)
            if (std::find(keys.begin(), keys.end(), f.key) == keys.end()) keys.push_back(f.key);
    // In the description's groups, so that each heading comes once.
    struct Row {
        std::string group, label, key;
    };
    std::vector<Row> rows;
    for (const std::string& k : keys) {
        const results::FactInfo* info = results::fact_info(k);
        // A key that fact_info does not know gets an empty group and shows as the raw key.
        rows.push_back({info ? info->group : "", info ? info->label : k, k});
    }
    static const std::vector<std::string> order = {"System", "Display", "Build", "Data", ""};
    // std::find gives the position in `order`, so the empty group sorts last and any group not in
    // the list sorts after it. stable_sort keeps first-seen order within a group.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::find(order.begin(), order.end(), a.group) <
               std::find(order.begin(), order.end(), b.group);
    });
    std::string html = "<table id=\"descriptions\">\n<tr><th></th>";
    for (std::size_t i = 0; i < runs.size(); ++i)
        html += "<th style=\"color:" + std::string(colour_of(i)) + "\">" + run_letter(i) + "</th>";
    html += "</tr>\n";
    const std::string* group = nullptr;
    for (const Row& r : rows) {
        // A heading is written only where the group changes, and since rows are sorted that is
        // once per group. Rows with an empty group get no heading.
        if ((group == nullptr || *group != r.group) && !r.group.empty())
            html += "<tr class=\"group\"><th colspan=\"" + std::to_string(runs.size() + 1) + "\">" +
                    html_escape(r.group) + "</th></tr>\n";
        group = &r.group;
        std::vector<const results::Fact*> values;
        bool differs = false;
        for (const results::NamedRun& named : runs) {
            const results::Fact* v = results::find_fact(named.run, r.key);
            values.push_back(v);
            differs |= v == nullptr || values.front() == nullptr ||
                       results::fact_text(*v) != results::fact_text(*values.front());
        }
        html += std::string("<tr") + (differs ? " class=\"differs\"" : "") + "><th>" +
                html_escape(r.label) + "</th>";
        for (const results::Fact* v : values)
            html += v == nullptr
                        ? "<td class=\"value empty\">not given</td>"
                        : "<td class=\"value\">" + html_escape(results::fact_text(*v)) + "</td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

// In order, the page has a table of runs with their figures and verdicts against A, a list of
// description differences, a chart of every pass's count, overlaid frame-time distributions, and
// the descriptions side by side. The page uses the runs' letters and colours throughout.
std::string compare_runs_page(const std::vector<results::NamedRun>& runs) {
    std::string page =
        page_start("teskarn-score comparison of " + std::to_string(runs.size()) + " runs");
    page += kWrapStyle;
    const std::vector<results::AgainstBaseline> compared = results::compare_runs(runs);
    page +=
        "<p>A is the baseline. Counts of valid passes only; a pass that is not valid is "
        "drawn hollow and left out. Welch's t-test, two-sided, 5 % level.</p>\n";
    page +=
        "<table id=\"runs\">\n<tr><th></th><th>Run</th><th>Date</th><th>Machine</th>"
        "<th>Valid</th><th>Busy</th><th>Mean</th><th>Standard deviation</th>"
        "<th>Against A</th><th>Welch's t-test</th></tr>\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const results::Run& run = runs[i].run;
        const results::Figures& f = compared[i].figures;
        const results::Comparison& c = compared[i].comparison;
        std::string name = runs[i].name;
        // The label is added only when it is present and differs from the name.
        if (!run.label.empty() && run.label != runs[i].name) name += " (" + run.label + ")";
        page += "<tr class=\"run\"><th style=\"color:" + std::string(colour_of(i)) + "\">" +
                run_letter(i) + "</th><td class=\"value\">" + html_escape(name) +
                "</td><td class=\"value\">" + html_escape(run.date.empty() ? "-" : run.date) +
                "</td><td class=\"value\">" +
                html_escape(run.machine.empty() ? "-" : run.machine.substr(0, 12)) + "</td><td>" +
                html_escape(results::valid_text(f)) + "</td><td" +
                (f.busy > 0 ? " class=\"busy\"" : "") + ">" + html_escape(results::busy_text(f)) +
                "</td>";
        // With no valid pass, one cell spans the four figure columns and the row ends there.
        if (f.counted.empty()) {
            page += "<td colspan=\"4\" class=\"invalid\">no valid pass</td></tr>\n";
            continue;
        }
        page += "<td>" + fixed_text(f.spread.mean, 1) + "</td><td>" +
                (f.counted.size() > 1 ? fixed_text(f.spread.stdev, 1) : std::string("&#8212;")) +
                "</td>";
        // A's row carries "baseline" and a dash in place of a comparison with itself.
        if (i == 0) {
            page += "<td class=\"value\">baseline</td><td>&#8212;</td></tr>\n";
            continue;
        }
        // A baseline with no pass that counts has no mean to stand against.
        if (!compared[i].comparable) {
            page +=
                "<td colspan=\"2\" class=\"value invalid\">nothing to compare: A has no "
                "valid pass</td></tr>\n";
            continue;
        }
        const double frames = c.b.mean - c.a.mean;
        std::string against = (frames >= 0 ? "+" : "") + fixed_text(frames, 1) + " frames";
        if (c.has_percent)
            against += " (" + fixed_text(std::fabs(c.difference_percent), 1) + " % " +
                       (c.difference_percent >= 0 ? "above" : "below") + " A)";
        // When the test cannot run, a note replaces the verdict. Otherwise the cell shows the
        // verdict with p to three decimals.
        page +=
            "<td class=\"value\">" + against + "</td><td class=\"value verdict\">" +
            (!c.testable ? std::string("needs 2 or more valid passes a side")
                         : std::string(c.beyond_noise ? "beyond the noise" : "within the noise") +
                               " (p = " + fixed_text(c.p, 3) + ")") +
            "</td></tr>\n";
    }
    page += "</table>\n";

    page += "<h2>What differs from A</h2>\n<ul id=\"differences\">\n";
    // Starts at B, since A is what the others are compared with.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const std::vector<std::string>& d = compared[i].differs;
        page += "<li>" + run_letter(i) + ": " +
                (d.empty() ? std::string("the same description") : std::string());
        for (std::size_t k = 0; k < d.size(); ++k) page += (k ? "; " : "") + html_escape(d[k]);
        page += "</li>\n";
    }
    page += "</ul>\n";

    page += "<h2>Scores</h2>\n";
    std::vector<CountSeries> series;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        CountSeries s{run_letter(i), colour_of(i), {}, {}};
        // Every pass is plotted, with results::counts marking whether it counts, so passes that
        // are not valid still appear on the chart.
        for (const results::Pass& p : runs[i].run.passes) {
            s.counts.push_back(p.frames);
            s.valid.push_back(results::counts(p));
        }
        series.push_back(std::move(s));
    }
    page += pass_counts_svg(series);

    page += "<h2>Frame times</h2>\n";
    std::vector<FrameHistogram> histograms;
    histograms.reserve(runs.size());
    std::vector<DistributionSeries> shown;
    std::string missing;
    // Holds the largest edge_of_999 over all runs, so that every distribution is drawn against one
    // common right edge.
    double right_ms = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        histograms.push_back(run_frame_times(runs[i].run, kTopEdgeMs));
        if (histograms.back().counts.empty()) {
            missing += "<li>" + run_letter(i) + ": no frame times recorded</li>\n";
            continue;
        }
        right_ms = std::max(right_ms, edge_of_999(histograms.back()));
    }
    // Pointers into `histograms` are taken only after that vector is complete, so none is left
    // dangling by a later push_back.
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!histograms[i].counts.empty())
            shown.push_back({run_letter(i), colour_of(i), &histograms[i]});
    // Runs with no recorded frame times are listed in a note and left off the chart, and the chart
    // is drawn only if some run has them.
    if (!missing.empty()) page += "<ul id=\"distribution-notes\">\n" + missing + "</ul>\n";
    if (!shown.empty()) page += distributions_svg(shown, right_ms);

    page += "<h2>What produced them</h2>\n" + descriptions_table(runs);
    return page + page_end();
}
