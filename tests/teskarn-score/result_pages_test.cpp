// The results pages read as whole documents: every element closed in order, every attribute
// quoted, every reference known; and what they say of runs of no valid pass and of several pass
// lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare_runs_page.h"
#include "history_page.h"
#include "html_report.h"
#include "results/compare.h"

namespace {

using results::Checked;

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

// Empty when `page` is well formed: a doctype, then elements that close in the order they open
// (HTML's void elements excepted), attributes quoted, and references of a known form.
std::string well_formed(const std::string& page) {
    static const std::vector<std::string> voids = {"br", "meta", "link", "img",
                                                   "hr", "wbr",  "col",  "input"};
    const std::string doctype = "<!DOCTYPE html>";
    if (page.rfind(doctype, 0) != 0) return "no doctype";
    std::vector<std::string> open;
    for (std::size_t i = doctype.size(); i < page.size();) {
        const char c = page[i];
        if (c == '&') {
            const std::size_t end = page.find(';', i);
            if (end == std::string::npos || end - i > 10) return "a bare & at " + std::to_string(i);
            const std::string ref = page.substr(i + 1, end - i - 1);
            if (ref.empty() ||
                (ref[0] == '#'
                     ? ref.find_first_not_of("0123456789", 1) != std::string::npos
                     : ref.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos))
                return "a reference '" + ref + "'";
            i = end + 1;
            continue;
        }
        if (c != '<') {
            if (c == '>') return "a bare > at " + std::to_string(i);
            ++i;
            continue;
        }
        const bool closing = i + 1 < page.size() && page[i + 1] == '/';
        std::size_t at = i + (closing ? 2 : 1);
        const std::size_t name_start = at;
        while (at < page.size() && is_name_char(page[at])) ++at;
        const std::string name = page.substr(name_start, at - name_start);
        if (name.empty()) return "a < that opens no element at " + std::to_string(i);
        // Attributes: name="value" or name='value', values free of < and of the quote.
        while (at < page.size() && page[at] != '>' && page[at] != '/') {
            if (page[at] == ' ' || page[at] == '\n') {
                ++at;
                continue;
            }
            while (at < page.size() && is_name_char(page[at])) ++at;
            if (at >= page.size() || page[at] != '=' || at + 1 >= page.size() ||
                (page[at + 1] != '"' && page[at + 1] != '\''))
                return "an attribute of <" + name + "> not quoted";
            const char quote = page[at + 1];
            const std::size_t end = page.find(quote, at + 2);
            if (end == std::string::npos) return "an attribute never closed";
            if (page.substr(at + 2, end - at - 2).find('<') != std::string::npos)
                return "a < in an attribute of <" + name + ">";
            at = end + 1;
        }
        const bool self_closed = at < page.size() && page[at] == '/';
        if (self_closed) ++at;
        if (at >= page.size() || page[at] != '>') return "<" + name + " never closed";
        i = at + 1;
        const bool is_void = std::find(voids.begin(), voids.end(), name) != voids.end();
        if (closing) {
            if (open.empty() || open.back() != name)
                return "</" + name + "> closes <" + (open.empty() ? "" : open.back()) + ">";
            open.pop_back();
        } else if (!self_closed && !is_void) {
            open.push_back(name);
            // Style and its text are taken whole: a selector holds > of its own.
            if (name == "style") {
                const std::size_t end = page.find("</style>", i);
                if (end == std::string::npos) return "<style> never closed";
                i = end;
            }
        }
    }
    if (!open.empty()) return "<" + open.back() + "> never closed";
    return {};
}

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
    EXPECT_EQ(well_formed(compare_runs_page(runs)), "");
    EXPECT_EQ(well_formed(html_compare_report(compared_side(runs[0]), compared_side(runs[1]))), "");
    std::vector<results::HistoryRun> history(3);
    history[0].run = runs[0].run;
    history[1].run = runs[1].run;
    history[2].run = run_of("aa", 6000, {{6741, Checked::not_checked}});
    EXPECT_EQ(well_formed(history_page("/h", history, {"skipped x: <damaged>"})), "");
}

// A baseline with no valid pass has no mean: the page says there is nothing to compare, as the
// text does, rather than a difference against 0.
TEST(ResultPages, NoDifferenceAgainstABaselineWithoutAValidPass) {
    const std::vector<results::NamedRun> runs = {
        {"a.json", "a.json", run_of("aa", 200, {{240, Checked::no}})},
        {"b.json", "b.json", run_of("bb", 200, {{476, Checked::yes}, {478, Checked::yes}})}};
    const std::string page = compare_runs_page(runs);
    EXPECT_EQ(page.find("frames (", 0), std::string::npos);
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
    const std::vector<MachineRuns> machines = machines_of(history);
    ASSERT_EQ(machines.size(), 4u);
    const std::pair<std::string, std::uint32_t> order[] = {
        {"once", 6000}, {"fast", 6000}, {"fast", 200}, {"slow", 200}};
    for (std::size_t i = 0; i < machines.size(); ++i) {
        EXPECT_EQ(machines[i].machine, order[i].first) << i;
        EXPECT_EQ(machines[i].pass_ms, order[i].second) << i;
        for (const results::HistoryRun* r : machines[i].runs)
            EXPECT_EQ(r->run.pass_ms, order[i].second);
    }
    const std::string page = history_page("/h", history, {});
    EXPECT_NE(page.find("Machines by median valid score, 6000 ms passes"), std::string::npos);
    EXPECT_NE(page.find("Machines by median valid score, 200 ms passes"), std::string::npos);
    EXPECT_NE(page.find("<td>200 ms</td>"), std::string::npos);
}

}  // namespace
