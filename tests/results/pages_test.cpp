// The results pages read as whole documents: every element closed in order, every attribute
// quoted, every reference known; and what they say of runs of no valid pass and of several pass
// lengths.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "results/compare.h"
#include "results/page_compare.h"
#include "results/page_history.h"
#include "results/page_report.h"
#include "support/page_check.h"

namespace {

using page_check::element;
using page_check::occurrences;
using page_check::well_formed;
using results::Checked;

results::Run run_of(const std::string& machine, std::uint32_t pass_ms,
                    std::vector<std::pair<std::uint32_t, Checked>> passes) {
    results::Run r;
    r.date = "2026-12-01T10:00:00+05:30";
    r.label = "before <the> \"driver\" & after";
    r.machine = machine;
    r.pass_ms = pass_ms;
    r.description = {{"cpu", {"Maker X"}}, {"os", {"Debian"}}};
    for (const auto& [frames, valid] : passes) {
        results::Pass p;
        p.frames = frames;
        p.valid = valid;
        p.busy = frames % 2 ? Checked::yes : Checked::no;
        r.passes.push_back(p);
    }
    return r;
}

TEST(ResultPages, AreWholeDocuments) {
    // The checker itself catches what a page could get wrong.
    EXPECT_EQ(well_formed("<!DOCTYPE html><p>a<br>b</p>"), "");
    EXPECT_NE(well_formed("<!DOCTYPE html><p><b>a</p></b>"), "");
    EXPECT_NE(well_formed("<!DOCTYPE html><p>a"), "");
    EXPECT_NE(well_formed("<!DOCTYPE html><p class=x>a</p>"), "");
    EXPECT_NE(well_formed("<!DOCTYPE html><p>a & b</p>"), "");

    const std::vector<results::NamedRun> runs = {
        {"a.json", "a.json", run_of("aa", 200, {{240, Checked::yes}, {250, Checked::yes}})},
        {"b.json", "b.json", run_of("bb", 200, {{230, Checked::no}, {241, Checked::yes}})}};
    EXPECT_EQ(well_formed(results::compare_page(runs)), "");
    EXPECT_EQ(well_formed(results::compare_page({runs[0]})), "");
    EXPECT_EQ(
        well_formed(results::compare_page(runs, {"Run <x>", "<p>before</p>", "<p>after</p>"})), "");
    // The report of a run: its passes, their charts and percentiles.
    std::vector<results::ReportPass> passes(2);
    for (results::ReportPass& p : passes) {
        p.pass = runs[1].run.passes[1];
        p.date = runs[1].run.date;
        p.ratio = "2.00";
        p.score_lines = {"a <score>", "& its words"};
        p.draw_ns.assign(300, 1000000);
        p.present_ns.assign(300, 200000);
        p.draw_ns[100] = 40000000;
    }
    passes[0].pass.valid = Checked::no;
    passes[0].pass.reasons = {"the clock <jumped>"};
    EXPECT_EQ(well_formed(results::report_page({{"System", "CPU", "<x>"}}, 200, passes)), "");
    EXPECT_EQ(well_formed(results::report_page({}, 200, {})), "");
    std::vector<results::HistoryRun> history(3);
    history[0].run = runs[0].run;
    history[1].run = runs[1].run;
    history[2].run = run_of("aa", 6000, {{6741, Checked::not_checked}});
    EXPECT_EQ(well_formed(results::history_page("/h", history, {"skipped x: <damaged>"})), "");
}

// A baseline with no valid pass has no mean: the page says there is nothing to compare, as the
// text does, rather than a difference against 0.
TEST(ResultPages, NoDifferenceAgainstABaselineWithoutAValidPass) {
    const std::vector<results::NamedRun> runs = {
        {"a.json", "a.json", run_of("aa", 200, {{240, Checked::no}})},
        {"b.json", "b.json", run_of("bb", 200, {{476, Checked::yes}, {478, Checked::yes}})}};
    const std::string page = results::compare_page(runs);
    EXPECT_EQ(page.find("&#160;frames"), std::string::npos);
    EXPECT_EQ(page.find("+476.0"), std::string::npos);
    EXPECT_NE(page.find("nothing to compare: A has no valid pass"), std::string::npos);
}

// Machines are ranked among runs of one pass length: a count of 6000 ms passes stands in no
// ranking beside counts of 200 ms ones, nor on their chart.
TEST(ResultPages, RankAndChartLikeWithLike) {
    std::vector<results::HistoryRun> history(4);
    history[0].run = run_of("fast", 200, {{486, Checked::yes}});
    history[1].run = run_of("slow", 200, {{249, Checked::yes}});
    history[2].run = run_of("once", 6000, {{15473, Checked::yes}});
    history[3].run = run_of("fast", 6000, {{6741, Checked::not_checked}});
    const std::vector<results::MachineRuns> machines = results::machines_of(history);
    ASSERT_EQ(machines.size(), 4u);
    const std::pair<std::string, std::uint32_t> order[] = {
        {"once", 6000}, {"fast", 6000}, {"fast", 200}, {"slow", 200}};
    for (std::size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(machines[i].machine, order[i].first) << i;
        EXPECT_EQ(machines[i].pass_ms, order[i].second) << i;
        for (const results::HistoryRun* r : machines[i].runs)
            EXPECT_EQ(r->run.pass_ms, order[i].second);
    }
    const std::string page = results::history_page("/h", history, {});
    EXPECT_NE(page.find("Machines by median valid score, 6000 ms passes"), std::string::npos);
    EXPECT_NE(page.find("Machines by median valid score, 200 ms passes"), std::string::npos);
    EXPECT_NE(page.find("<td>200 ms</td>"), std::string::npos);
}

// The chart of several runs' passes rings each busy pass, as the history's chart does, and its
// legend says what a ring is; no ring where no pass was busy.
TEST(ResultPages, TheRunsChartRingsBusyPasses) {
    // run_of makes a pass of an odd count busy: A has one, B two (one of them not valid).
    const std::vector<results::NamedRun> runs = {
        {"a", "a", run_of("aa", 200, {{240, Checked::yes}, {251, Checked::yes}})},
        {"b", "b",
         run_of("bb", 200, {{233, Checked::no}, {245, Checked::yes}, {246, Checked::yes}})}};
    const std::string chart = element(results::compare_page(runs), "<svg id=\"counts\"", "</svg>");
    ASSERT_FALSE(chart.empty());
    // Three passes ringed and the legend's swatch.
    EXPECT_EQ(occurrences(chart, "<circle class=\"busy-ring\""), 4u);
    EXPECT_HAS(chart, "busy: others used the processors, counted");
    EXPECT_HAS(chart, "B, pass 1: 233 frames, not valid, busy</title>");
    // Each ring around its own pass's dot.
    const std::regex dot(
        "<circle class=\"pass[^\"]*\" cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"[^>]*>"
        "<title>[^<]*busy</title></circle>\n<circle class=\"busy-ring\" "
        "cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
    std::size_t ringed = 0;
    for (auto it = std::sregex_iterator(chart.begin(), chart.end(), dot);
         it != std::sregex_iterator(); ++it, ++ringed) {
        EXPECT_EQ((*it)[1], (*it)[3]);
        EXPECT_EQ((*it)[2], (*it)[4]);
    }
    EXPECT_EQ(ringed, 3u);

    const std::vector<results::NamedRun> calm = {
        {"a", "a", run_of("aa", 200, {{240, Checked::yes}, {250, Checked::yes}})}};
    const std::string quiet = element(results::compare_page(calm), "<svg id=\"counts\"", "</svg>");
    ASSERT_FALSE(quiet.empty());
    EXPECT_LACKS(quiet, "busy-ring");
    EXPECT_LACKS(quiet, "busy:");
}

// Lines of a page break at spaces: a label keeps its words whole, a date is never broken, and
// only a word longer than any column (a digest) may break, between characters.
TEST(ResultPages, WordsAndDatesStayWhole) {
    struct Case {
        std::string text, html;
    };
    const std::string f16(16, 'f'), kana = "\xe3\x81\x82";  // one character of three bytes
    std::string kana40, kana40_html;
    for (int i = 0; i < 40; ++i) {
        if (i == 16 || i == 32) kana40_html += "<wbr>";
        kana40 += kana;
        kana40_html += kana;
    }
    const Case cases[] = {
        {"before the driver update", "before the driver update"},
        // Held whole where a browser would break after the hyphen or the slash.
        {"run-1999.json a/b",
         "<span class=\"word\">run-1999.json</span> <span "
         "class=\"word\">a/b</span>"},
        {"x-" + std::string(31, 'x'),
         "x-" + std::string(14, 'x') + "<wbr>" + std::string(16, 'x') + "<wbr>x"},
        {"2026-12-01T10:00:00+05:30", "<span class=\"word\">2026-12-01T10:00:00+05:30</span>"},
        {std::string(32, 'x') + " <b>", std::string(32, 'x') + " &lt;b&gt;"},
        {f16 + f16 + "f", f16 + "<wbr>" + f16 + "<wbr>f"},
        {"a " + f16 + f16 + f16 + f16, "a " + f16 + "<wbr>" + f16 + "<wbr>" + f16 + "<wbr>" + f16},
        {kana40, kana40_html},
    };
    for (const Case& c : cases) EXPECT_EQ(results::words_html(c.text), c.html) << c.text;

    // No rule lets the browser break a word anywhere, and a date's cells keep it on one line.
    const std::vector<results::NamedRun> runs = {
        {"before the driver update", "a", run_of("aa", 200, {{240, Checked::yes}})},
        {"after", "b", run_of("bb", 200, {{250, Checked::yes}})}};
    std::vector<results::HistoryRun> history(1);
    history[0].run = runs[0].run;
    history[0].run.label = "before the driver update";
    for (const std::string& page :
         {results::compare_page(runs), results::history_page("/h", history, {})}) {
        const std::string style = element(page, "<style>", "</style>");
        ASSERT_FALSE(style.empty());
        EXPECT_LACKS(style, "anywhere");
        EXPECT_LACKS(style, "break-all");
        EXPECT_HAS(style, ".date,.word{white-space:nowrap}");
        // A figure's cell ("200 ms") keeps it on one line too.
        EXPECT_HAS(style, "td{white-space:nowrap}");
        EXPECT_HAS(page, "<td>200 ms</td>");
        EXPECT_HAS(page, "<td class=\"date\">2026-12-01T10:00:00+05:30</td>");
        EXPECT_HAS(page, "before the driver update");
        // Every cell holding the date is a date cell.
        EXPECT_EQ(occurrences(page, ">2026-12-01T10:00:00+05:30<"),
                  occurrences(page, "<td class=\"date\">2026-12-01T10:00:00+05:30<"));
    }
}

// A machine's chart of 2,000 runs: its dates thinned to what fits, none overlapping another,
// the newest one whole inside the chart, and the dots small enough to stay dots.
TEST(ResultPages, AChartOfTwoThousandRunsStaysReadable) {
    constexpr std::size_t kRuns = 2000;
    std::vector<results::HistoryRun> history(kRuns);
    std::vector<std::string> dates;
    const std::chrono::sys_days first = std::chrono::year{2021} / 1 / 1;
    for (std::size_t i = 0; i < kRuns; ++i) {
        const std::chrono::year_month_day day{first + std::chrono::days(i)};
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02u-%02uT10:00:00+05:30", int(day.year()),
                      unsigned(day.month()), unsigned(day.day()));
        dates.push_back(date);
        // The history lists newest first.
        history[kRuns - 1 - i].run = run_of("aa", 200, {{240 + i % 7, Checked::yes}});
        history[kRuns - 1 - i].run.date = date;
    }
    const std::string chart = element(results::history_page("/h", history, {}),
                                      "<svg class=\"history\" id=\"history-1\"", "</svg>");
    ASSERT_FALSE(chart.empty());
    const std::regex view("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(chart, box, view));
    const double width = std::stod(box[1]);
    const std::string group = element(chart, "<g class=\"dates\"", "</g>");
    std::smatch font;
    ASSERT_TRUE(std::regex_search(group, font, std::regex("font-size=\"([0-9.]+)\"")));
    const double font_px = std::stod(font[1]);
    // A digit of sans-serif text is a little over half its size wide; 0.6 of it is generous.
    const double char_px = 0.6 * font_px;
    struct Label {
        double left, right;
        std::string text;
    };
    std::vector<Label> labels;
    const std::regex date_text(
        "<text class=\"date\" x=\"([0-9.-]+)\" y=\"[0-9.]+\" "
        "text-anchor=\"(start|middle|end)\">([^<]*)</text>");
    for (auto it = std::sregex_iterator(group.begin(), group.end(), date_text);
         it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]);
        const std::string text = (*it)[3];
        const double w = char_px * static_cast<double>(text.size());
        const std::string anchor = (*it)[2];
        const double left = anchor == "start" ? x : anchor == "end" ? x - w : x - w / 2;
        labels.push_back({left, left + w, text});
    }
    ASSERT_GE(labels.size(), 5u) << "too few dates to read the chart by";
    EXPECT_LE(labels.size(), 20u);
    EXPECT_EQ(labels.front().text, dates.front().substr(0, 10));
    EXPECT_EQ(labels.back().text, dates.back().substr(0, 10));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].left, 0) << labels[i].text;
        EXPECT_LE(labels[i].right, width) << labels[i].text;
        if (i > 0) {
            EXPECT_LE(labels[i - 1].right, labels[i].left) << labels[i].text;
        }
    }
    // 2,000 runs on 724 pixels: dots smaller than the few-run chart's, or the chart is a blot.
    std::smatch dot;
    ASSERT_TRUE(
        std::regex_search(chart, dot, std::regex("<circle class=\"pass\" [^>]* r=\"([0-9.]+)\"")));
    EXPECT_LT(std::stod(dot[1]), 2.0);
}

}  // namespace
