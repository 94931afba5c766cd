/*
 * Builds the history report page: runs are grouped by machine and pass length, ranked, and drawn
 * over time. machines_of groups the caller's runs into MachineRuns that hold pointers into that
 * vector, so the vector must outlive the groups. history_page calls machines_of once and then, for
 * each group, writes a ranking row, a section with the newest run's description, the chart from
 * history_svg and the table from runs_table. Figures are recomputed from each Run by figures_of
 * wherever they are needed, so no state is shared between the helpers.
 */
#include "results/page_history.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "results/chart_figures.h"
#include "results/compare.h"
#include "results/facts.h"
#include "results/figures.h"
#include "results/history_text.h"
#include "results/page_html.h"
#include "results/svg_chart.h"

namespace results {
namespace {

using svg::kPlotBottom;
using svg::kPlotHeight;
using svg::kPlotLeft;
using svg::kPlotRight;
using svg::kPlotTop;
using svg::kPlotWidth;
using svg::px;

constexpr const char* kValidColour = "#1f77b4";
using svg::kBusyColour;
constexpr const char* kMeanColour = "#444";
// The number of ticks the count axis asks tick_step for, which sets the step between its
// gridlines.
constexpr int kCountTicks = 5;
// A pass's dot, and the ring of a busy one, shrink to the room a run has, down to these.
constexpr double kDotRadius = 4;
constexpr double kSmallestDot = 1.5;
// A busy pass's ring is drawn this much wider than its dot, so it stays visible around the dot at
// any dot size.
constexpr double kRingBeyondDot = 3;

// Keeps at most the first twelve bytes of the machine's name, or all of it when shorter, in every
// table and heading on the page.
std::string short_machine(const std::string& machine) {
    return machine.substr(0, 12);
}

std::string fact(const Run& r, const std::string& key) {
    return fact_value(r, key);
}

std::string pass_length(std::uint32_t pass_ms) {
    return pass_length_text(pass_ms) + " passes";
}

// One row of a machine's runs table, with columns in the order runs_table heads them;
// `with_machine` adds the Machine column, and both must agree.
std::string run_row(const HistoryRun& run, bool with_machine) {
    const Figures f = figures_of(run.run);
    std::string row = "<tr" + std::string(f.counted.empty() ? " class=\"invalid\"" : "") + ">" +
                      date_cell(run.run.date) + "<td class=\"value\">" + words_html(run.run.label) +
                      "</td>";
    if (with_machine)
        row += "<td class=\"value\">" + html_escape(short_machine(run.run.machine)) + "</td>";
    row += "<td>" + html_escape(pass_length_text(run.run.pass_ms)) + "</td>";
    // A run with no counted pass gets a red row and no mean; a standard deviation needs at least
    // two counted passes, so with one pass a dash is shown instead.
    row +=
        f.counted.empty()
            ? std::string("<td class=\"invalid\">no valid pass</td><td>&#8212;</td>")
            : "<td>" + fixed_text(f.spread.mean, 1) + "</td><td>" +
                  (f.counted.size() > 1 ? fixed_text(f.spread.stdev, 1) : std::string("&#8212;")) +
                  "</td>";
    row += "<td>" + html_escape(valid_text(f)) + "</td><td" +
           (f.busy > 0 ? " class=\"busy\"" : "") + ">" + html_escape(busy_text(f)) +
           "</td><td class=\"value\">" + words_html(run.name) + "</td></tr>\n";
    return row;
}

// `id` becomes the table's element id; history_page passes "runs-N" so that each machine section's
// table has its own id.
std::string runs_table(const std::vector<const HistoryRun*>& runs, bool with_machine,
                       const std::string& id) {
    std::string html = "<table class=\"runs\" id=\"" + id + "\">\n<tr><th>Date</th><th>Label</th>" +
                       (with_machine ? "<th>Machine</th>" : "") +
                       "<th>Pass</th><th>Mean</th><th>Standard deviation</th><th>Valid</th>"
                       "<th>Busy</th><th>File</th></tr>\n";
    for (const HistoryRun* run : runs) html += run_row(*run, with_machine);
    return html + "</table>\n";
}

}  // namespace

// Groups are keyed by machine and pass length, so one machine measured with two pass lengths
// yields two groups, ranked in separate tables.
std::vector<MachineRuns> machines_of(const std::vector<HistoryRun>& runs) {
    std::map<std::pair<std::string, std::uint32_t>, MachineRuns> by_machine;
    // `runs` is newest first; each machine's runs are kept oldest first.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        MachineRuns& m = by_machine[{it->run.machine, it->run.pass_ms}];
        m.machine = it->run.machine;
        m.pass_ms = it->run.pass_ms;
        // The stored pointer addresses an element of `runs`, so the returned groups are only
        // usable while the caller's vector lives unchanged.
        m.runs.push_back(&*it);
        const std::vector<std::uint32_t> counted = figures_of(it->run).counted;
        // Every counted pass of every run in the group is pooled, so the median is taken over
        // passes, not over run means; a run with more passes weighs more.
        m.valid_counts.insert(m.valid_counts.end(), counted.begin(), counted.end());
    }
    std::vector<MachineRuns> out;
    // The map visits groups in key order, by machine name and then pass length, and the stable
    // sort below keeps that order among equal keys.
    for (auto& [key, m] : by_machine) {
        m.median = median_of(m.valid_counts);
        out.push_back(std::move(m));
    }
    // Longest passes come first. Within one length, groups with any valid pass come before those
    // with none, and then higher median comes first. The empty-versus-not check keeps a group
    // without valid passes, whose median is 0, below every group that has one.
    std::stable_sort(out.begin(), out.end(), [](const MachineRuns& a, const MachineRuns& b) {
        if (a.pass_ms != b.pass_ms) return a.pass_ms > b.pass_ms;
        if (a.valid_counts.empty() != b.valid_counts.empty()) return b.valid_counts.empty();
        return a.median > b.median;
    });
    return out;
}

std::string history_svg(const MachineRuns& m, std::size_t index) {
    // The extremes start inverted so that, with no pass at all in any run, high stays below low
    // and the chart is skipped.
    std::uint32_t low = 0xFFFFFFFFu, high = 0;
    for (const HistoryRun* run : m.runs)
        for (const Pass& p : run->run.passes)
            low = std::min(low, p.frames), high = std::max(high, p.frames);
    // An empty chart returns nothing, and history_page then shows only the heading above it.
    if (m.runs.empty() || high < low) return "";
    // The axis spans the counts with a tick's room; it does not start at 0.
    double lo = low, hi = high;
    // When every pass has the same count the span would be 0; widening it to 2 gives tick_step a
    // range to divide.
    if (hi - lo < 1) lo -= 1, hi += 1;
    const double step = tick_step(hi - lo, kCountTicks);
    // The axis is rounded outwards to whole steps and gets one extra step on each side, but never
    // drops below 0. For example, counts 1000 to 1010 with a step of 2 give lo = 998 and hi =
    // 1012.
    lo = std::max(0.0, std::floor(lo / step) * step - step);
    hi = std::ceil(hi / step) * step + step;
    const std::size_t n = m.runs.size();
    // This maps a count to a vertical position, with lo at the plot's bottom and hi at its top.
    auto y = [&](double v) { return kPlotBottom - kPlotHeight * (v - lo) / (hi - lo); };
    // Each run gets an equal slot of the plot's width and sits at the slot's centre. With 4 runs,
    // run 0 is at an eighth of the width.
    auto x = [&](std::size_t i) {
        return kPlotLeft + kPlotWidth * (i + 0.5) / static_cast<double>(n);
    };
    // Below the plot there is room for the date row (17 under the bottom) and the legend (44 under
    // it).
    const int height = static_cast<int>(kPlotBottom) + 70;
    std::string svg =
        svg::open("history-" + std::to_string(index), height, " role=\"img\"", "history");
    svg += svg::plot_frame();
    const int decimals = tick_decimals(step);
    // The half-step slack keeps the top tick from being lost to floating-point drift when steps
    // are added up.
    for (double v = lo; v <= hi + step / 2; v += step) {
        svg += svg::hline(kPlotLeft, kPlotRight, y(v), svg::kGrid);
        svg += "<text x=\"" + px(kPlotLeft - 6) + "\" y=\"" + px(y(v) + 4) +
               "\" font-size=\"12\" text-anchor=\"end\" fill=\"#444\">" + fixed_text(v, decimals) +
               "</text>\n";
    }
    svg += "<text x=\"14\" y=\"" + px(kPlotTop + kPlotHeight / 2) +
           "\" font-size=\"12\" fill=\"#444\" transform=\"rotate(-90 14 " +
           px(kPlotTop + kPlotHeight / 2) + ")\" text-anchor=\"middle\">frames</text>\n";
    // Many runs share the width: their dots shrink so that they stay dots, not a blot.
    const double dot =
        std::clamp(kPlotWidth / static_cast<double>(n) / 2, kSmallestDot, kDotRadius);
    const std::string r_dot = px(dot), r_ring = px(dot + kRingBeyondDot), stroke = px(dot / 2);
    // The runs' means, joined in the order the runs were made.
    std::string line;
    for (std::size_t i = 0; i < n; ++i) {
        const Figures f = figures_of(m.runs[i]->run);
        // Runs without a counted pass add no point, so the dashed line joins their neighbours
        // straight across them.
        if (f.counted.empty()) continue;
        line += (line.empty() ? "" : " ") + px(x(i)) + "," + px(y(f.spread.mean));
    }
    if (!line.empty())
        svg += "<polyline class=\"means\" points=\"" + line + "\" fill=\"none\" stroke=\"" +
               kMeanColour + "\" stroke-dasharray=\"5 3\"/>\n";
    std::vector<double> date_xs;
    std::vector<std::string> dates;
    for (std::size_t i = 0; i < n; ++i) {
        const Run& r = m.runs[i]->run;
        const Figures f = figures_of(r);
        // Each run's dots are grouped with a title that gives its label, date, mean, validity and
        // busyness, shown by the browser on hover.
        svg += "<g class=\"run\" data-label=\"" + html_escape(r.label) + "\"><title>" +
               html_escape(r.label + ", " + r.date + ": ") +
               (f.counted.empty() ? std::string("no valid pass")
                                  : "mean " + fixed_text(f.spread.mean, 1) + " frames") +
               ", valid " + html_escape(valid_text(f)) + ", busy " + html_escape(busy_text(f)) +
               "</title>\n";
        for (std::size_t p = 0; p < r.passes.size(); ++p) {
            const Pass& pass = r.passes[p];
            // Only counted passes are filled. A pass whose validity was not checked also gets the
            // unchecked class, so it can be told apart from one that was found invalid.
            const bool counted = counts(pass);
            const bool busy = pass.busy == Checked::yes;
            const std::string cls = std::string("pass") + (counted ? "" : " invalid") +
                                    (busy ? " busy" : "") +
                                    (pass.valid == Checked::not_checked ? " unchecked" : "");
            // Every pass of a run shares the run's x, so its passes stack vertically by count.
            svg += "<circle class=\"" + cls + "\" cx=\"" + px(x(i)) + "\" cy=\"" +
                   px(y(pass.frames)) + "\" r=\"" + r_dot + "\" fill=\"" +
                   (counted ? kValidColour : "#fff") + "\" stroke=\"" + kValidColour +
                   "\" stroke-width=\"" + stroke + "\"/>\n";
            if (busy)
                svg += "<circle class=\"busy-ring\" cx=\"" + px(x(i)) + "\" cy=\"" +
                       px(y(pass.frames)) + "\" r=\"" + r_ring + "\" fill=\"none\" stroke=\"" +
                       kBusyColour + "\" stroke-width=\"1.5\"/>\n";
        }
        svg += "</g>\n";
        // Positions and dates are gathered in run order so that thin_labels can pick which ones
        // fit, and can index back into `dates`.
        date_xs.push_back(x(i));
        // Only the first ten characters of each date are shown, which keeps labels short enough
        // for more to fit.
        dates.push_back(r.date.substr(0, 10));
    }
    // As many dates as fit side by side, the newest always, none cut at the chart's edges.
    svg += "<g class=\"dates\" font-size=\"" + px(kDateFontPx) + "\" fill=\"#444\">\n";
    // thin_labels gets the whole image width as its bounds, so a label is dropped rather than cut
    // at either edge.
    for (const svg::PlacedLabel& l :
         svg::thin_labels(date_xs, dates, kDateFontPx, kDateLabelGap, 0, svg::kWidth))
        svg += svg::text(l.x, kPlotBottom + 17, html_escape(dates[l.index]), "middle", "date");
    svg += "</g>\n";
    // The legend's sample shapes repeat the styles of the dots, rings and mean line above, so if
    // those styles change, the legend must change with them.
    const double ly = kPlotBottom + 44;
    svg +=
        "<g class=\"legend\" font-size=\"12\" fill=\"#222\">"
        "<circle cx=\"" +
        px(kPlotLeft + 6) + "\" cy=\"" + px(ly - 4) + "\" r=\"4\" fill=\"" + kValidColour +
        "\"/><text x=\"" + px(kPlotLeft + 16) + "\" y=\"" + px(ly) +
        "\">valid pass</text><circle cx=\"" + px(kPlotLeft + 116) + "\" cy=\"" + px(ly - 4) +
        "\" r=\"4\" fill=\"#fff\" stroke=\"" + kValidColour + "\" stroke-width=\"2\"/><text x=\"" +
        px(kPlotLeft + 126) + "\" y=\"" + px(ly) + "\">not valid</text><circle cx=\"" +
        px(kPlotLeft + 216) + "\" cy=\"" + px(ly - 4) + "\" r=\"7\" fill=\"none\" stroke=\"" +
        kBusyColour + "\" stroke-width=\"1.5\"/><text x=\"" + px(kPlotLeft + 230) + "\" y=\"" +
        px(ly) + "\">busy (others used the processors)</text><line x1=\"" + px(kPlotLeft + 470) +
        "\" x2=\"" + px(kPlotLeft + 500) + "\" y1=\"" + px(ly - 4) + "\" y2=\"" + px(ly - 4) +
        "\" stroke=\"" + kMeanColour + "\" stroke-dasharray=\"5 3\"/><text x=\"" +
        px(kPlotLeft + 506) + "\" y=\"" + px(ly) +
        "\">mean of each run's valid passes</text></g>\n";
    return svg + "</svg>\n";
}

// `skipped` lists, as text, the entries that were not read as runs; they are shown escaped in a
// list under the summary.
std::string history_page(const std::string& folder, const std::vector<HistoryRun>& runs,
                         const std::vector<std::string>& skipped) {
    std::string page = page_start("teskarn-score results history");
    const std::vector<MachineRuns> machines = machines_of(runs);
    // Runs are counted before grouping, while machines are counted as groups, so one machine with
    // two pass lengths counts as two.
    page += "<p>" + std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs") + " of " +
            std::to_string(machines.size()) + (machines.size() == 1 ? " machine" : " machines") +
            " in " + html_escape(folder) + ".</p>\n";
    if (!skipped.empty()) {
        page += "<ul id=\"skipped\">\n";
        for (const std::string& s : skipped) page += "<li>" + html_escape(s) + "</li>\n";
        page += "</ul>\n";
    }
    // The ranking tables appear only when there is more than one group; a single group goes
    // straight to its section.
    if (machines.size() > 1) {
        std::size_t rank = 0;
        for (std::size_t i = 0; i < machines.size(); ++i) {
            const MachineRuns& m = machines[i];
            // One ranking per pass length: a count is only like a count of the same length.
            if (i == 0 || machines[i - 1].pass_ms != m.pass_ms) {
                // The groups are sorted by pass length, so a change of pass_ms closes the previous
                // length's table and opens a new one with its rank restarted at 1.
                if (i > 0) page += "</table>\n";
                rank = 0;
                page += "<h2>Machines by median valid score, " + pass_length(m.pass_ms) +
                        "</h2>\n<table class=\"machines\" id=\"machines-" +
                        std::to_string(m.pass_ms) +
                        "\">\n<tr><th>Rank</th><th>Machine</th><th>Processor</th><th>Operating "
                        "system</th><th>Runs</th><th>Valid passes</th><th>Median</th></tr>\n";
            }
            // The runs are oldest first, so back() is the newest, and its processor and operating
            // system stand for the whole group.
            const Run& newest = m.runs.back()->run;
            // The link's target uses the same 1-based index i + 1 as the section ids below, so
            // each row links to its own section.
            page += "<tr><td>" + std::to_string(++rank) +
                    "</td><td class=\"value\"><a href=\"#machine-" + std::to_string(i + 1) + "\">" +
                    html_escape(short_machine(m.machine)) + "</a></td><td class=\"value\">" +
                    html_escape(fact(newest, "cpu")) + "</td><td class=\"value\">" +
                    html_escape(fact(newest, "os")) + "</td><td>" + std::to_string(m.runs.size()) +
                    "</td><td>" + std::to_string(m.valid_counts.size()) + "</td><td>" +
                    (m.valid_counts.empty() ? std::string("&#8212;") : fixed_text(m.median, 1)) +
                    "</td></tr>\n";
        }
        page += "</table>\n";
    }
    // Sections follow the sorted order, and their numbers match the ranking tables' links.
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const MachineRuns& m = machines[i];
        page += "<section class=\"machine\" id=\"machine-" + std::to_string(i + 1) + "\">\n<h2>" +
                (machines.size() > 1 ? std::to_string(i + 1) + ". " : std::string()) + "Machine " +
                html_escape(short_machine(m.machine)) + ", " + pass_length(m.pass_ms) + "</h2>\n";
        page += "<p>" + std::to_string(m.runs.size()) + (m.runs.size() == 1 ? " run" : " runs") +
                " of " + pass_length(m.pass_ms) + ", median of the valid passes " +
                (m.valid_counts.empty() ? std::string("none") : fixed_text(m.median, 1)) +
                ". Its newest run's description:</p>\n";
        // The description shown is that of the newest run only; older runs of the same group may
        // have recorded other facts.
        page += description_table(run_description_rows(m.runs.back()->run));
        page += "<h3>Scores over time</h3>\n" + history_svg(m, i + 1);
        // The chart runs oldest to newest left to right, while the table lists the same runs
        // reversed.
        std::vector<const HistoryRun*> newest_first(m.runs.rbegin(), m.runs.rend());
        page += "<h3>Runs, newest first</h3>\n" +
                runs_table(newest_first, false, "runs-" + std::to_string(i + 1));
        page += "</section>\n";
    }
    // With no runs there are no groups, so this note is the only content after the summary.
    if (runs.empty()) page += "<p>The history holds no run.</p>\n";
    return page + page_end();
}

}  // namespace results
