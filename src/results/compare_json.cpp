/*
 * Builds the machine-readable comparison. compare_runs gives one entry per run, indexed like
 * `runs`, and each run becomes an object with its description and figures. Every run after the
 * baseline also gets the difference, Welch's verdict and the facts that differ. The helpers turn
 * unrecorded text, undefined statistics and non-finite numbers into JSON null, so a reader never
 * takes a placeholder for a measurement.
 */
#include "results/compare_json.h"

#include <cmath>

#include "host/json.h"
#include "results/facts.h"

namespace results {

namespace {

using host::Json;

// Any value other than json_lines or csv, history included, falls out of the switch and is named
// "history".
const char* form_name(Form form) {
    switch (form) {
        case Form::history:
            break;
        case Form::json_lines:
            return "json lines";
        case Form::csv:
            return "csv";
    }
    return "history";
}

// Text the run does not record is null, never an empty string that reads as a value.
Json text_or_null(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// A finite number, else null: JSON has no infinity.
Json number_or_null(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// Counted passes include those not checked, so "valid" is counted minus unchecked: 10 counted with
// 2 unchecked give 8. Mean, min and max are null with no counted pass; the standard deviation is
// null with fewer than two.
Json figures_json(const Figures& f) {
    Json o = Json::object();
    o["passes"] = f.passes;
    o["valid"] = f.counted.size() - f.unchecked;
    o["invalid"] = f.invalid;
    o["not_checked"] = f.unchecked;
    o["busy"] = f.busy;
    o["busy_not_checked"] = f.busy_unchecked;
    o["counted"] = f.counted;
    const bool any = !f.counted.empty();
    o["mean"] = any ? Json(f.spread.mean) : Json(nullptr);
    o["stdev"] = f.counted.size() > 1 ? Json(f.spread.stdev) : Json(nullptr);
    o["min"] = any ? Json(f.spread.min) : Json(nullptr);
    o["max"] = any ? Json(f.spread.max) : Json(nullptr);
    return o;
}

Json welch_json(const Comparison& c) {
    Json o = Json::object();
    o["testable"] = c.testable;
    // An untestable comparison still lists all four keys, as null, so every welch object has the
    // same keys.
    if (!c.testable) {
        for (const char* key : {"t", "df", "p", "beyond_noise"}) o[key] = nullptr;
        return o;
    }
    // Without any spread t is infinite and the degrees of freedom undefined: null, with p 0
    // (a difference) or 1 (none).
    o["t"] = number_or_null(c.t);
    o["df"] = c.df > 0 ? Json(c.df) : Json(nullptr);
    o["p"] = c.p;
    o["beyond_noise"] = c.beyond_noise;
    return o;
}

Json against_json(const AgainstBaseline& a) {
    Json o = Json::object();
    o["comparable"] = a.comparable;
    const Comparison& c = a.comparison;
    // Not comparable means a side has no counted pass, so every figure of the difference is null.
    // The percent is also null when the baseline's mean is 0.
    o["difference_frames"] = a.comparable ? Json(c.b.mean - c.a.mean) : Json(nullptr);
    o["difference_percent"] =
        a.comparable && c.has_percent ? Json(c.difference_percent) : Json(nullptr);
    o["welch"] = a.comparable ? welch_json(c) : Json(nullptr);
    return o;
}

Json differences_json(const std::vector<FactDifference>& differences) {
    Json list = Json::array();
    for (const FactDifference& d : differences)
        list.push_back({{"key", d.key},
                        {"label", fact_label(d.key)},
                        {"value", optional_text(d.value)},
                        {"baseline", optional_text(d.baseline)}});
    return list;
}

}  // namespace

std::string comparison_json(const std::vector<NamedRun>& runs) {
    Json doc = Json::object();
    doc["format"] = kComparisonFormat;
    doc["format_version"] = kComparisonFormatVersion;
    doc["test"] = {{"name", "Welch's t-test"}, {"sides", 2}, {"level", kSignificanceLevel}};
    // pass_ms is taken from the baseline alone. With no runs it is null and the list below stays
    // empty.
    doc["pass_ms"] = runs.empty() ? Json(nullptr) : Json(runs.front().run.pass_ms);
    const std::vector<AgainstBaseline> compared = compare_runs(runs);
    Json list = Json::array();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i].run;
        Json o = Json::object();
        o["letter"] = run_letter(i);
        o["name"] = runs[i].name;
        o["source"] = runs[i].source;
        o["baseline"] = i == 0;
        o["form"] = form_name(run.form);
        o["program"] = text_or_null(run.program);
        o["label"] = text_or_null(run.label);
        o["date"] = text_or_null(run.date);
        o["machine"] = text_or_null(run.machine);
        o["figures"] = figures_json(compared[i].figures);
        // The baseline is compared with nothing, so it carries neither against_baseline nor
        // differs.
        if (i > 0) {
            o["against_baseline"] = against_json(compared[i]);
            o["differs"] = differences_json(compared[i].differences);
        }
        list.push_back(std::move(o));
    }
    doc["runs"] = std::move(list);
    return host::json_text(doc);
}

}  // namespace results
