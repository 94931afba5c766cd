// The comparison as one JSON document, read back whole: every run's figures, each against the
// baseline, Welch's verdict and the facts that differ, on literal counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/json.h"
#include "results/compare_json.h"

namespace {

using results::Checked;
using results::NamedRun;

// A pass with the given frame count, valid and not busy unless the caller says otherwise.
results::Pass pass(std::uint32_t frames, Checked valid = Checked::yes, Checked busy = Checked::no) {
    results::Pass p;
    p.frames = frames;
    p.valid = valid;
    p.busy = busy;
    return p;
}

// Every run gets a source of /runs/ plus its name and a pass length of 6000 ms, which the document
// reports once as pass_ms.
NamedRun named(const std::string& name, results::Form form, std::vector<results::Pass> passes,
               std::vector<results::Fact> description) {
    NamedRun n;
    n.name = name;
    n.source = "/runs/" + name;
    n.run.form = form;
    n.run.pass_ms = 6000;
    n.run.passes = std::move(passes);
    n.run.description = std::move(description);
    return n;
}

host::Json parsed(const std::string& text) {
    host::Json doc;
    host::JsonFault fault;
    // Text that fails to parse fails the test, showing the parser's fault and the text itself.
    EXPECT_TRUE(host::parse_json(text, doc, fault)) << fault.what << ": " << text;
    return doc;
}

// Welch's figures are worked by hand to a few decimals: checked near, then left out of the
// document compared whole.
void take_welch(host::Json& run, double t, double df, double p) {
    host::Json& w = run["against_baseline"]["welch"];
    EXPECT_NEAR(w["t"].get<double>(), t, 1e-6);
    EXPECT_NEAR(w["df"].get<double>(), df, 1e-6);
    EXPECT_NEAR(w["p"].get<double>(), p, 1e-6);
    // The chained assignment nulls all three figures, so the exact comparison of the whole
    // document is untouched by digits past the sixth decimal.
    w["t"] = w["df"] = w["p"] = nullptr;
}

TEST(ComparisonJson, HoldsEveryRunAgainstTheBaseline) {
    NamedRun a = named("before", results::Form::history, {pass(100), pass(102), pass(98)},
                       {{"driver", {"offscreen"}}, {"base_clock", {"2400 MHz"}}});
    a.run.program = "teskarn-score";
    a.run.label = "before";
    a.run.date = "2026-12-14T05:00:00+09:00";
    a.run.machine = "0123456789abcdef";
    // b's second pass is invalid and drops out, while its busy third pass still counts, giving
    // 110, 112 and 108.
    const NamedRun b =
        named("b.csv", results::Form::csv,
              {pass(110), pass(5, Checked::no), pass(112, Checked::yes, Checked::yes), pass(108)},
              {{"driver", {"x11", "offscreen"}}, {"hypervisor", {"no"}}});
    // No pass that counts: nothing to compare it by.
    const NamedRun c =
        named("c.jsonl", results::Form::json_lines, {pass(7, Checked::no)}, a.run.description);
    host::Json doc = parsed(results::comparison_json({a, b, c}));
    // B against A: means of 110 and 100, each with a sample stdev of 2 over 3 passes, give t = 10
    // / sqrt(4/3 + 4/3) = 6.1237 and df = (8/3)^2 / (2 x (4/3)^2 / 2) = 4. The two-sided p of
    // 0.0036 is below the 0.05 level, so the difference is beyond noise.
    take_welch(doc["runs"][1], 6.123724, 4, 0.003602);
    // Only the baseline lacks against_baseline and differs, and program, label, date and machine
    // are null where unset. b's two drivers are joined as "x11 / offscreen"; a fact that only the
    // baseline has gets a null value, and one that only the run has gets a null baseline. C shares
    // A's description, so nothing differs for it.
    const host::Json expected = parsed(R"({
      "format": "teskarn-bench comparison", "format_version": 1,
      "test": {"name": "Welch's t-test", "sides": 2, "level": 0.05},
      "pass_ms": 6000,
      "runs": [
        {"letter": "A", "name": "before", "source": "/runs/before", "baseline": true,
         "form": "history", "program": "teskarn-score", "label": "before",
         "date": "2026-12-14T05:00:00+09:00", "machine": "0123456789abcdef",
         "figures": {"passes": 3, "valid": 3, "invalid": 0, "not_checked": 0, "busy": 0,
                     "busy_not_checked": 0, "counted": [100, 102, 98], "mean": 100.0,
                     "stdev": 2.0, "min": 98, "max": 102}},
        {"letter": "B", "name": "b.csv", "source": "/runs/b.csv", "baseline": false,
         "form": "csv", "program": null, "label": null, "date": null, "machine": null,
         "figures": {"passes": 4, "valid": 3, "invalid": 1, "not_checked": 0, "busy": 1,
                     "busy_not_checked": 0, "counted": [110, 112, 108], "mean": 110.0,
                     "stdev": 2.0, "min": 108, "max": 112},
         "against_baseline": {"comparable": true, "difference_frames": 10.0,
                              "difference_percent": 10.0,
                              "welch": {"testable": true, "t": null, "df": null, "p": null,
                                        "beyond_noise": true}},
         "differs": [
           {"key": "driver", "label": "Video driver", "value": "x11 / offscreen",
            "baseline": "offscreen"},
           {"key": "base_clock", "label": "Base clock", "value": null, "baseline": "2400 MHz"},
           {"key": "hypervisor", "label": "Under a hypervisor", "value": "no",
            "baseline": null}]},
        {"letter": "C", "name": "c.jsonl", "source": "/runs/c.jsonl", "baseline": false,
         "form": "json lines", "program": null, "label": null, "date": null, "machine": null,
         "figures": {"passes": 1, "valid": 0, "invalid": 1, "not_checked": 0, "busy": 0,
                     "busy_not_checked": 0, "counted": [], "mean": null, "stdev": null,
                     "min": null, "max": null},
         "against_baseline": {"comparable": false, "difference_frames": null,
                              "difference_percent": null, "welch": null},
         "differs": []}]})");
    EXPECT_EQ(doc, expected) << doc.dump(2);
}

// Against a baseline of no valid pass nothing is compared; without any spread t is infinite,
// written null with p 0; a pass never checked counts and is named; a single pass a side is no
// test; a baseline mean of 0 has no percentage.
TEST(ComparisonJson, EdgesOfTheVerdict) {
    // none's only pass is invalid. up's first pass is not_checked on both counts yet still
    // counted, so flat and up sit at exactly 100 and 101 with no spread.
    const NamedRun none = named("none", results::Form::history, {pass(9, Checked::no)}, {});
    const NamedRun flat = named("flat", results::Form::history, {pass(100), pass(100)}, {});
    const NamedRun up =
        named("up", results::Form::history,
              {pass(101, Checked::not_checked, Checked::not_checked), pass(101)}, {});
    const NamedRun one = named("one", results::Form::history, {pass(90)}, {});
    const NamedRun zero = named("zero", results::Form::history, {pass(0), pass(0)}, {});
    const struct {
        const char* what;
        std::vector<NamedRun> runs;
        const char* against;  // the last run's
    } cases[] = {
        {"a baseline of no valid pass",
         {none, flat},
         R"({"comparable": false, "difference_frames": null, "difference_percent": null,
             "welch": null})"},
        {"no spread",
         {flat, up},
         R"({"comparable": true, "difference_frames": 1.0, "difference_percent": 1.0,
             "welch": {"testable": true, "t": null, "df": null, "p": 0.0,
                       "beyond_noise": true}})"},
        {"one pass",
         {flat, one},
         R"({"comparable": true, "difference_frames": -10.0, "difference_percent": -10.0,
             "welch": {"testable": false, "t": null, "df": null, "p": null,
                       "beyond_noise": null}})"},
        {"a baseline mean of 0",
         {zero, flat},
         R"({"comparable": true, "difference_frames": 100.0, "difference_percent": null,
             "welch": {"testable": true, "t": null, "df": null, "p": 0.0,
                       "beyond_noise": true}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const host::Json doc = parsed(results::comparison_json(c.runs));
        // Each case checks only the last run's comparison against the first, which is the
        // baseline.
        EXPECT_EQ(doc["runs"].back()["against_baseline"], parsed(c.against));
    }
    // up's first pass is counted under not_checked and busy_not_checked, and only its second pass
    // counts as valid.
    const host::Json doc = parsed(results::comparison_json({flat, up}));
    EXPECT_EQ(doc["runs"][1]["figures"]["not_checked"], 1);
    EXPECT_EQ(doc["runs"][1]["figures"]["busy_not_checked"], 1);
    EXPECT_EQ(doc["runs"][1]["figures"]["valid"], 1);
}

}  // namespace
