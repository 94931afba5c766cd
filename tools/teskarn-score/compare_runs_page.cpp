// The page of --compare with --report (compare_runs_page in compare_runs.h).
#include <algorithm>
#include <cmath>

#include "compare_runs.h"
#include "html_page.h"
#include "html_report.h"
#include "report_svg.h"
#include "run_description.h"

namespace {

// Told apart on the charts; the colours repeat past the tenth run.
// A digest or a long name wraps inside its cell rather than pushing the table past the page.
constexpr const char* kWrapStyle = "<style>td.value{overflow-wrap:anywhere}</style>\n";
constexpr const char* kColours[] = {"#1f77b4", "#e6550d", "#2ca02c", "#9467bd", "#8c564b",
                                    "#d62728", "#17becf", "#bcbd22", "#7f7f7f", "#e377c2"};
// The frame histograms' last bin has no upper edge; the page draws it up to this.
constexpr double kTopEdgeMs = 1000;

const char* colour_of(std::size_t i) {
    return kColours[i % std::size(kColours)];
}

FrameHistogram histogram_of(const ComparedRun& run) {
    FrameHistogram h;
    if (run.histogram_edges_us.empty()) return h;
    h.edges_ms.push_back(0);
    for (const std::uint32_t us : run.histogram_edges_us) h.edges_ms.push_back(us / 1000.0);
    h.edges_ms.push_back(std::max(kTopEdgeMs, h.edges_ms.back() * 2));
    h.counts.assign(h.edges_ms.size() - 1, 0);
    for (const ResultPass& p : run.passes) {
        if (!p.valid) continue;
        for (std::size_t i = 0; i < p.histogram.size() && i < h.counts.size(); ++i)
            h.counts[i] += p.histogram[i];
    }
    std::uint64_t total = 0;
    for (const std::uint64_t c : h.counts) total += c;
    if (total == 0) return {};
    return h;
}

// The upper edge of the bin in which 99.9 % of the frames are reached.
double edge_of_999(const FrameHistogram& h) {
    std::uint64_t total = 0, seen = 0;
    for (const std::uint64_t c : h.counts) total += c;
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        seen += h.counts[i];
        if (seen * 1000 >= total * 999) return h.edges_ms[i + 1];
    }
    return h.edges_ms.back();
}

std::string descriptions_table(const std::vector<ComparedRun>& runs) {
    std::vector<std::string> keys;
    for (const ComparedRun& run : runs)
        for (const auto& [k, v] : run.description)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    // In the description's groups, so that each heading comes once.
    struct Row {
        std::string group, label, key;
    };
    std::vector<Row> rows;
    for (const std::string& k : keys) {
        Row r{"", k, k};
        if (!description_key_label(k, r.group, r.label) && k == "renderer") r.label = "Renderer";
        rows.push_back(r);
    }
    static const std::vector<std::string> order = {"System", "Display", "Build", "Data", ""};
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
        if ((group == nullptr || *group != r.group) && !r.group.empty())
            html += "<tr class=\"group\"><th colspan=\"" + std::to_string(runs.size() + 1) + "\">" +
                    html_escape(r.group) + "</th></tr>\n";
        group = &r.group;
        std::vector<const std::string*> values;
        bool differs = false;
        for (const ComparedRun& run : runs) {
            const std::string* v = nullptr;
            for (const auto& [k, value] : run.description)
                if (k == r.key) v = &value;
            values.push_back(v);
            differs |= v == nullptr || values.front() == nullptr || *v != *values.front();
        }
        html += std::string("<tr") + (differs ? " class=\"differs\"" : "") + "><th>" +
                html_escape(r.label) + "</th>";
        for (const std::string* v : values)
            html += v == nullptr ? "<td class=\"value empty\">not given</td>"
                                 : "<td class=\"value\">" + html_escape(*v) + "</td>";
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

std::string compare_runs_page(const std::vector<ComparedRun>& runs) {
    std::string page =
        page_start("teskarn-score comparison of " + std::to_string(runs.size()) + " runs");
    page += kWrapStyle;
    const std::vector<RunAgainstBaseline> compared = compare_runs(runs);
    page +=
        "<p>A is the baseline. Counts of valid passes only; a pass that is not valid is "
        "drawn hollow and left out. Welch's t-test, two-sided, 5 % level.</p>\n";
    page +=
        "<table id=\"runs\">\n<tr><th></th><th>Run</th><th>Date</th><th>Machine</th>"
        "<th>Valid</th><th>Busy</th><th>Mean</th><th>Standard deviation</th>"
        "<th>Against A</th><th>Welch's t-test</th></tr>\n";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const ComparedRun& run = runs[i];
        const RunFigures& f = compared[i].figures;
        const Comparison& c = compared[i].comparison;
        std::string name = run.name;
        if (!run.label.empty() && run.label != run.name) name += " (" + run.label + ")";
        page += "<tr class=\"run\"><th style=\"color:" + std::string(colour_of(i)) + "\">" +
                run_letter(i) + "</th><td class=\"value\">" + html_escape(name) +
                "</td><td class=\"value\">" + html_escape(run.date.empty() ? "-" : run.date) +
                "</td><td class=\"value\">" +
                html_escape(run.machine.empty() ? "-" : run.machine.substr(0, 12)) + "</td><td>" +
                std::to_string(f.valid_counts.size()) + "/" + std::to_string(f.passes) +
                "</td><td" + (f.busy > 0 ? " class=\"busy\"" : "") + ">" + std::to_string(f.busy) +
                "</td>";
        if (f.valid_counts.empty()) {
            page += "<td colspan=\"4\" class=\"invalid\">no valid pass</td></tr>\n";
            continue;
        }
        page +=
            "<td>" + fixed_text(f.spread.mean, 1) + "</td><td>" +
            (f.valid_counts.size() > 1 ? fixed_text(f.spread.stdev, 1) : std::string("&#8212;")) +
            "</td>";
        if (i == 0) {
            page += "<td class=\"value\">baseline</td><td>&#8212;</td></tr>\n";
            continue;
        }
        const double frames = c.b.mean - c.a.mean;
        std::string against = (frames >= 0 ? "+" : "") + fixed_text(frames, 1) + " frames";
        if (c.has_percent)
            against += " (" + fixed_text(std::fabs(c.difference_percent), 1) + " % " +
                       (c.difference_percent >= 0 ? "above" : "below") + " A)";
        page +=
            "<td class=\"value\">" + against + "</td><td class=\"value verdict\">" +
            (!c.testable ? std::string("needs 2 or more valid passes a side")
                         : std::string(c.beyond_noise ? "beyond the noise" : "within the noise") +
                               " (p = " + fixed_text(c.p, 3) + ")") +
            "</td></tr>\n";
    }
    page += "</table>\n";

    page += "<h2>What differs from A</h2>\n<ul id=\"differences\">\n";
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
        for (const ResultPass& p : runs[i].passes) {
            s.counts.push_back(p.frames);
            s.valid.push_back(p.valid);
        }
        series.push_back(std::move(s));
    }
    page += pass_counts_svg(series);

    page += "<h2>Frame times</h2>\n";
    std::vector<FrameHistogram> histograms;
    histograms.reserve(runs.size());
    std::vector<DistributionSeries> shown;
    std::string missing;
    double right_ms = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        histograms.push_back(histogram_of(runs[i]));
        if (histograms.back().counts.empty()) {
            missing += "<li>" + run_letter(i) + ": no frame times recorded</li>\n";
            continue;
        }
        right_ms = std::max(right_ms, edge_of_999(histograms.back()));
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (!histograms[i].counts.empty())
            shown.push_back({run_letter(i), colour_of(i), &histograms[i]});
    if (!missing.empty()) page += "<ul id=\"distribution-notes\">\n" + missing + "</ul>\n";
    if (!shown.empty()) page += distributions_svg(shown, right_ms);

    page += "<h2>What produced them</h2>\n" + descriptions_table(runs);
    return page + page_end();
}
