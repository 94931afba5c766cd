// Every form of a run read back whole: what the history writes is what it reads, whatever tool
// re-saved it, and the other forms give the same model with what they lack left unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "host/json.h"
#include "results/csv_form.h"
#include "results/history_file.h"
#include "results/json_lines.h"
#include "results/load.h"
#include "results/machine_facts.h"

namespace {

using results::Checked;
using results::Run;

// Builds a history-form run that sets every field the history file carries, with values that test
// the writer: quotes, non-ASCII bytes and a newline in the label, one pass in each Checked state,
// fractional percents, and a check with an empty detail and zero time.
results::Run full_run() {
    results::Run r;
    r.form = results::Form::history;
    r.program = "teskarn-score";
    r.date = "2026-12-14T05:02:07+09:00";
    r.label = "before \"the\" driver, \xe7\x94\xb0\xe4\xb8\xad\nsecond line";
    r.machine = "0123456789abcdef";
    r.pass_ms = 200;
    // The run keeps the shared upper edges; the last bin has none, so a run holds kHistogramBins -
    // 1 edges, as the CSV test below confirms.
    r.histogram_edges_us.assign(std::begin(results::kHistogramUpperEdgesUs),
                                std::end(results::kHistogramUpperEdgesUs));
    r.description = {{"os", {"Debian 12"}},
                     {"cpu", {"Maker X 8-core"}},
                     {"base_clock", {"2400 MHz"}},
                     {"max_clock", {"unknown"}},
                     {"power_policy", {"powersave (intel_pstate)"}},
                     {"hypervisor", {"yes (KVMKVMKVM)"}},
                     {"screen", {"800x600"}}};
    results::Pass valid;
    valid.frames = 240;
    valid.valid = Checked::yes;
    valid.busy = Checked::no;
    valid.others_percent = 12.5;
    valid.display_server_percent = 4.25;
    valid.checks = {{"redraw", "passed", "the same pixels", 1.25}, {"load", "not run", "", 0}};
    // Only the valid pass carries frame-time counts: three in every bin.
    valid.histogram.assign(results::kHistogramBins, 3);
    results::Pass invalid;
    // The largest std::uint32_t, so the round trip fails if a count is narrowed or read through a
    // signed type.
    invalid.frames = 4294967295u;
    invalid.valid = Checked::no;
    invalid.busy = Checked::yes;
    invalid.others_percent = 71.25;
    invalid.reasons = {"the window was covered", "redraw differs"};
    results::Pass unchecked;
    unchecked.frames = 7;
    unchecked.valid = Checked::not_checked;
    unchecked.busy = Checked::not_checked;
    r.passes = {valid, invalid, unchecked};
    return r;
}

// Serialises with run_json, then expects both the history parser and the loader for every form to
// rebuild a run equal to the original, field for field.
TEST(HistoryFile, ReadsBackEverythingItWrites) {
    const results::Run r = full_run();
    const std::string text = results::run_json(r);
    const results::Expected<results::Run> back = results::parse_run(text, "r.json");
    ASSERT_TRUE(back) << results::error_text(back.error());
    EXPECT_EQ(*back, r);
    // The same through the one loader of every form.
    const results::Expected<results::Run> loaded = results::load_run_text(text, "r.json");
    ASSERT_TRUE(loaded) << results::error_text(loaded.error());
    EXPECT_EQ(*loaded, r);
    // A pass a line, for people reading the file.
    std::size_t pass_lines = 0;
    // Each pass object must start its own line; the position advances past each match so the
    // search moves on.
    for (std::size_t at = 0; (at = text.find("\n{\"pass\":", at)) != std::string::npos; ++at)
        ++pass_lines;
    EXPECT_EQ(pass_lines, r.passes.size());
}

// A file indented and re-saved by another JSON tool must still load. The host::Json dump keeps the
// written member order, so it must equal r unchanged. nlohmann::json's default object sorts
// members by key, so its dump must yield the description sorted by key.
TEST(HistoryFile, ReadsAFileReSavedByAnotherTool) {
    const results::Run r = full_run();
    host::Json doc;
    host::JsonFault fault;
    ASSERT_TRUE(host::parse_json(results::run_json(r), doc, fault)) << fault.what;
    // Indented, and with the members sorted by name, as JSON tools save a file: the facts
    // of the sorted one come back in the order of their names.
    results::Run sorted_facts = r;
    std::sort(sorted_facts.description.begin(), sorted_facts.description.end(),
              [](const results::Fact& a, const results::Fact& b) { return a.key < b.key; });
    const std::pair<std::string, const results::Run*> saved[] = {
        {doc.dump(2), &r}, {nlohmann::json::parse(results::run_json(r)).dump(4), &sorted_facts}};
    // Both re-saved texts go through load_run_text, the same entry point as any other file.
    for (const auto& [text, want] : saved) {
        const results::Expected<results::Run> back = results::load_run_text(text, "saved.json");
        ASSERT_TRUE(back) << results::error_text(back.error());
        EXPECT_EQ(*back, *want);
    }
}

// A format_version 1 file stored shares as fractions, so 0.6250 must read as 62.5 percent. Its
// missing machine facts are appended after the recorded ones as "unknown", in the fixed order
// expected here.
TEST(HistoryFile, VersionOneSharesAreReadAsPercent) {
    const std::string v1 =
        "{\"format\":\"teskarn-bench result\",\"format_version\":1,\n\"program\":\"teskarn-score\","
        "\"date\":\"2026-12-14T05:02:07Z\",\"label\":\"old\",\"machine\":\"m\",\"pass_ms\":6000,"
        "\n\"description\":{\"os\":\"Debian\"},\n\"histogram_edges_us\":[],\n\"passes\":[\n"
        "{\"pass\":1,\"frames\":900,\"valid\":true,\"busy\":true,\"others_share\":0.6250,"
        "\"reasons\":[],\"checks\":[]}\n]}\n";
    const results::Expected<results::Run> r = results::parse_run(v1, "old.json");
    ASSERT_TRUE(r) << results::error_text(r.error());
    ASSERT_EQ(r->passes.size(), 1u);
    EXPECT_DOUBLE_EQ(r->passes[0].others_percent, 62.5);
    EXPECT_EQ(r->description, (std::vector<results::Fact>{{"os", {"Debian"}},
                                                          {"base_clock", {"unknown"}},
                                                          {"max_clock", {"unknown"}},
                                                          {"power_policy", {"unknown"}},
                                                          {"hypervisor", {"unknown"}}}));
    // Written again, it is a file of this version, in percent, and reads the same.
    const std::string again = results::run_json(*r);
    // Writing the upgraded run again gives a version 2 file, with the share already in percent,
    // and that file reads back to the same run.
    EXPECT_NE(again.find("\"format_version\":2"), std::string::npos);
    EXPECT_NE(again.find("\"others_share\":62.5"), std::string::npos);
    EXPECT_EQ(*results::parse_run(again, "new.json"), *r);
}

const char* const kStressLines =
    "{\"format\":2,\"date\":\"2026-12-14T05:00:00+01:00\",\"description\":{\"renderer\":\"shm\","
    "\"os\":\"Debian\",\"cpu\":\"X\"}}\n"
    "{\"pass\":1,\"frames\":240,\"format\":2,\"date\":\"2026-12-14T05:00:01+01:00\","
    "\"pass_ms\":200,\"os\":\"Debian\",\"cpu\":\"X\",\"valid\":true,\"reasons\":[],"
    "\"busy\":false,\"others_share\":3.5,\"check_ms\":{\"redraw\":1.500},"
    "\"frame_histogram\":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19]}\n"
    "{\"pass\":2,\"frames\":230,\"format\":2,\"date\":\"2026-12-14T05:00:02+01:00\","
    "\"pass_ms\":200,\"os\":\"Debian\",\"cpu\":\"Y\",\"valid\":false,\"reasons\":[\"covered\"],"
    "\"busy\":true,\"others_share\":null,\"check_ms\":{},\"frame_histogram\":[]}\n"
    "{\"passes\":2,\"mean\":235.0,\"stdev\":7.1,\"min\":230,\"max\":240}\n"
    "{\"stability_percent\":95.83,\"stable\":false,\"lowest_pass\":2,\"lowest_frames\":230,"
    "\"highest_pass\":1,\"highest_frames\":240}\n";

// The summary and verdict lines add nothing to the model. Pass lines repeat os and cpu, and a fact
// takes each new value in the order seen, so cpu becomes {"X", "Y"} while os stays single. Pass
// 2's null share and empty check_ms leave those fields at their defaults.
TEST(JsonLines, ReadsAStressRunWhole) {
    const results::Expected<results::Run> r = results::load_run_text(kStressLines, "stress.json");
    ASSERT_TRUE(r) << results::error_text(r.error());
    results::Run want;
    want.form = results::Form::json_lines;
    // When the run started: its description's date, not a pass's.
    want.date = "2026-12-14T05:00:00+01:00";
    want.pass_ms = 200;
    want.histogram_edges_us.assign(std::begin(results::kHistogramUpperEdgesUs),
                                   std::end(results::kHistogramUpperEdgesUs));
    want.description = {{"renderer", {"shm"}}, {"os", {"Debian"}}, {"cpu", {"X", "Y"}}};
    // Format 2 did not record the machine facts.
    for (const std::string& key : results::machine_fact_keys())
        want.description.push_back({key, {"unknown"}});
    results::Pass a;
    a.frames = 240;
    a.others_percent = 3.5;
    // check_ms gives only a name and a time, so the status and detail stay empty.
    a.checks = {{"redraw", "", "", 1.5}};
    for (std::uint32_t i = 1; i <= 19; ++i) a.histogram.push_back(i);
    results::Pass b;
    b.frames = 230;
    b.valid = Checked::no;
    b.busy = Checked::yes;
    b.reasons = {"covered"};
    want.passes = {a, b};
    EXPECT_EQ(*r, want);
}

// Covers three CSV layouts: 1.0.0 rows, the current header with machine facts, and format 2
// without them, with and without the display-server share column.
TEST(Csv, ReadsEveryVersion) {
    const std::string row_1_0 =
        "2026-12-14 05:00:01,1.0.0,SDL 2.26.5,x11,window surface,X,1,6000,900,1.00,1,1.0,2.0,"
        "3.0,4.0,5.0,6.0";
    // The second row copies the first with ",1,6000,900" turned into ",2,6000,910": the text
    // before the pass number, then the new pass, count and frames, then everything from ",1.00"
    // on. The CRLF ending must read like a plain newline.
    const std::string v1 = results::csv_header_1_0() + "\n" + row_1_0 + "\n" +
                           row_1_0.substr(0, row_1_0.find(",1,6000,900")) + ",2,6000,910" +
                           row_1_0.substr(row_1_0.find(",900,") + 4) + "\r\n";
    const results::Expected<results::Run> old = results::load_run_text(v1, "old.csv");
    ASSERT_TRUE(old) << results::error_text(old.error());
    results::Run want;
    want.form = results::Form::csv;
    want.date = "2026-12-14 05:00:01";
    want.pass_ms = 6000;
    want.description = {{"version", {"1.0.0"}},
                        {"platform", {"SDL 2.26.5"}},
                        {"driver", {"x11"}},
                        {"renderer", {"window surface"}},
                        {"cpu", {"X"}}};
    for (const std::string& key : results::machine_fact_keys())
        want.description.push_back({key, {"unknown"}});
    results::Pass p;
    // A 1.0.0 row records neither validity nor busyness, so both are not_checked. Its trailing
    // numeric columns do not enter the model.
    p.valid = p.busy = Checked::not_checked;
    p.frames = 900;
    want.passes.push_back(p);
    p.frames = 910;
    want.passes.push_back(p);
    EXPECT_EQ(*old, want);

    // This version's header: the facts after 1.0.0's, then the pass's own columns.
    std::string row =
        "2026-12-14T05:00:01+01:00,1.1.0,SDL,x11,shm,\"X, 8-core\",1,200,240,1.0,"
        "1,1.0,2.0,3.0,4.0,5.0,6.0";
    // Each description column's cell holds the column's own name, so every such fact is expected
    // to read back with its key as its value.
    for (std::size_t i = 0; i < results::csv_description_columns().size(); ++i)
        row += "," + results::csv_description_columns()[i];
    // Reasons are split at "; " and the quoted checks at ", ", each check becoming a name and a
    // time in ms. The histogram cell holds space-separated counts 0 to kHistogramBins - 1.
    row += ",false,covered; late,true,61.5,4.5,\"redraw 1.5 ms, load 0.2 ms\",";
    for (std::size_t i = 0; i < results::kHistogramBins; ++i)
        row += (i ? " " : "") + std::to_string(i);
    // The format number 3, then the four machine facts in order: base_clock, max_clock,
    // power_policy, hypervisor.
    row += ",3,2400 MHz,unknown,\"powersave (intel_pstate)\",no";
    const results::Expected<results::Run> now =
        results::load_run_text(results::csv_header() + "\n" + row + "\n", "new.csv");
    ASSERT_TRUE(now) << results::error_text(now.error());
    EXPECT_EQ(now->date, "2026-12-14T05:00:01+01:00");
    // Every fact, the machine's after format 2's columns.
    std::vector<results::Fact> facts = {{"version", {"1.1.0"}},
                                        {"platform", {"SDL"}},
                                        {"driver", {"x11"}},
                                        {"renderer", {"shm"}},
                                        {"cpu", {"X, 8-core"}}};
    // Facts appear in column order: the 1.0.0 facts, then format 2's description columns, then the
    // machine facts last.
    for (const std::string& key : results::csv_description_columns()) facts.push_back({key, {key}});
    for (const auto& [key, value] :
         {std::pair{"base_clock", "2400 MHz"}, std::pair{"max_clock", "unknown"},
          std::pair{"power_policy", "powersave (intel_pstate)"}, std::pair{"hypervisor", "no"}})
        facts.push_back({key, {value}});
    EXPECT_EQ(now->description, facts);
    ASSERT_EQ(now->passes.size(), 1u);
    results::Pass q;
    q.frames = 240;
    q.valid = Checked::no;
    q.busy = Checked::yes;
    q.others_percent = 61.5;
    q.display_server_percent = 4.5;
    q.reasons = {"covered", "late"};
    q.checks = {{"redraw", "", "", 1.5}, {"load", "", "", 0.2}};
    for (std::uint32_t i = 0; i < results::kHistogramBins; ++i) q.histogram.push_back(i);
    EXPECT_EQ(now->passes[0], q);
    EXPECT_EQ(now->histogram_edges_us.size(), results::kHistogramBins - 1);

    // Format 2, before the machine facts: they are unknown, the rest reads the same.
    const std::string row_2 = row.substr(0, row.rfind(",3,2400 MHz")) + ",2";
    const results::Expected<results::Run> two =
        results::load_run_text(results::csv_header_2() + "\n" + row_2 + "\n", "two.csv");
    ASSERT_TRUE(two) << results::error_text(two.error());
    // The machine facts are the last entries of facts, so only those become "unknown"; the passes
    // must still match the current row's.
    for (std::size_t i = facts.size() - results::machine_fact_keys().size(); i < facts.size(); ++i)
        facts[i].values = {"unknown"};
    EXPECT_EQ(two->description, facts);
    EXPECT_EQ(two->passes, now->passes);

    // The form before the display server's share had its own column: the share is unknown.
    std::string before_header = results::csv_header_2();
    // ",display_server_share" is 21 characters with its comma. Removing ",4.5" (4 characters) from
    // the row keeps the following comma, so the columns stay aligned.
    before_header.erase(before_header.find(",display_server_share"), 21);
    std::string before_row = row_2;
    before_row.erase(before_row.find(",4.5,"), 4);
    const results::Expected<results::Run> before =
        results::load_run_text(before_header + "\n" + before_row + "\n", "before.csv");
    ASSERT_TRUE(before) << results::error_text(before.error());
    // -1 marks the share as unknown when the file has no column for it.
    q.display_server_percent = -1;
    EXPECT_EQ(before->passes.at(0), q);
}

// Each broken input must fail, and its message must start with the expected text; rfind(..., 0) ==
// 0 is a prefix test, so details after it may vary. "f" is the file name each message begins with.
TEST(LoadErrors, NameTheFileTheLineAndTheField) {
    const std::string good = results::run_json(full_run());
    // Replaces the first occurrence only. Each `from` must occur in good, or replace is given npos
    // and throws.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 200 levels of {"a": ...} around 1, deeper than the 64-level limit the parser reports.
    std::string nested = "1";
    for (int i = 0; i < 200; ++i) nested = "{\"a\":" + nested + "}";
    // Cuts the file before the third pass, then puts the bare number 7 in its place before the
    // closing "\n]".
    const std::string without_third_pass = good.substr(0, good.find("{\"pass\":3"));
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Pass and check indexes in messages count from 1: the 240-frame pass is passes[1], the load
    // check is checks[2], and 7 stands in passes[3].
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "f: line "},
        {"newer version", replaced("\"format_version\":2", "\"format_version\":3"),
         "f: format_version: version 3 is newer than this program's 2"},
        {"a count that is text", replaced("\"frames\":240", "\"frames\":\"240\""),
         "f: passes[1].frames: is not a number"},
        {"a negative count", replaced("\"frames\":240", "\"frames\":-1"),
         "f: passes[1].frames: is negative"},
        {"a share over the whole", replaced("\"others_share\":12.5", "\"others_share\":120"),
         "f: passes[1].others_share: is outside 0 to 100"},
        {"no date", replaced("\"date\":", "\"day\":"), "f: date: is missing"},
        {"a date without an offset", replaced("2026-12-14T05:02:07+09:00", "2026-12-14T05:02:07"),
         "f: date: '2026-12-14T05:02:07' is not ISO 8601 with an offset"},
        {"a check without a name", replaced("{\"name\":\"load\",", "{"),
         "f: passes[1].checks[2].name: is missing"},
        {"a pass that is not an object", without_third_pass + "7" + good.substr(good.find("\n]")),
         "f: passes[3]: is not an object"},
        {"json lines of two pass lengths",
         std::string(kStressLines)
             .replace(std::string(kStressLines).rfind("\"pass_ms\":200"), 13, "\"pass_ms\":6000"),
         "f: line 3: pass_ms: 6000 ms after passes of 200 ms; their counts cannot be pooled"},
        {"json lines with an unknown object", std::string(kStressLines) + "{\"x\":1}\n",
         "f: line 6: neither a pass, a run's description, a closing mean nor a stress verdict"},
        {"json lines with a damaged line", std::string(kStressLines) + "{\"pass\":3,\n",
         "f: line 6: not a JSON object: syntax error"},
        {"csv with a bad count",
         results::csv_header_1_0() + "\nt,v,p,d,r,c,1,6000,1e3,1,1,1,1,1,1,1,1\n",
         "f: row 2: frames: '1e3' is not a whole number"},
        {"csv of another header", "time,frames\n1,2\n",
         "f: not a teskarn-score results file: row 1 is not the header"},
        {"nested too deep", nested, "f: not JSON: nested deeper than 64 levels"},
        {"a number past any double", replaced("\"frames\":240", "\"frames\":200E2025"),
         "f: not JSON: number overflow parsing '200E2025'"},
        {"json lines with a number past any double",
         std::string(kStressLines) + "{\"pass\":3,\"frames\":1e999}\n",
         "f: line 6: not a JSON object: number overflow"},
    };
    for (const Case& c : cases) {
        const results::Expected<results::Run> r = results::load_run_text(c.text, "f");
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(results::error_text(r.error()).rfind(c.error, 0), 0u)
            << c.what << ": " << results::error_text(r.error());
    }
}

}  // namespace
