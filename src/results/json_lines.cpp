/*
 * Reads the JSON-lines form into one Run: parse_json_lines splits the bytes on newlines, parses
 * each non-blank line as an object and sorts it by its members into a pass, a description, a
 * closing mean or a stress verdict. Pass lines go through take_pass, which checks each field with
 * the json_values readers before appending the pass; description objects and the facts repeated in
 * pass lines go through take_facts. The LoadPlace carries the current line number so each fault
 * names it, and the first fault ends the read. After the last line the run must hold a pass, gets
 * the fixed histogram edges if any pass has bins, and has its unrecorded machine facts marked.
 */
#include "results/json_lines.h"

#include <utility>

#include "host/json.h"
#include "results/facts.h"
#include "results/json_values.h"
#include "results/machine_facts.h"

namespace results {

namespace jv = json_values;
using host::Json;

namespace {

// What each line of the form may be besides a pass.
bool is_description(const Json& o) {
    // Any object with a description member counts, whatever that member's type; the caller then
    // refuses one that is not an object.
    return jv::member(o, "description") != nullptr;
}
bool is_closing(const Json& o) {
    // Both members must be present; such a line is accepted and nothing in it is kept.
    return jv::member(o, "mean") != nullptr && jv::member(o, "passes") != nullptr;
}
bool is_verdict(const Json& o) {
    // A verdict line is recognised only so that it can be passed over.
    return jv::member(o, "stability_percent") != nullptr;
}

// Copies text members into the run's facts. With all_members (a description object) every member
// must be text, and any other is a fault named description.<key>; without it (a pass line) only
// keys that fact_info knows are taken and non-text values of them are skipped, so pass fields such
// as frames are never read as facts.
bool take_facts(const Json& object, bool all_members, Run& run, const LoadPlace& r,
                LoadError& error) {
    for (const auto& [key, value] : object.items()) {
        if (!all_members && fact_info(key) == nullptr) continue;
        if (!value.is_string()) {
            if (!all_members) continue;
            error = r.fault("description." + key, "is not text");
            return false;
        }
        add_fact_value(run, key, value.get<std::string>());
    }
    return true;
}

// The caller only sends objects that hold frames, so that member is dereferenced without a null
// check; the pass is appended only after every field has read.
bool take_pass(const Json& o, Run& run, const LoadPlace& r, LoadError& error) {
    Pass p;
    auto fail = [&](const char* field, const std::string& why) {
        error = r.fault(field, why);
        return false;
    };
    std::string why = jv::u32(*jv::member(o, "frames"), p.frames);
    if (!why.empty()) return fail("frames", why);
    const Json* length = jv::member(o, "pass_ms");
    std::uint32_t pass_ms = 0;
    if (length == nullptr) return fail("pass_ms", "is missing");
    if (!(why = jv::u32(*length, pass_ms)).empty()) return fail("pass_ms", why);
    if (pass_ms == 0) return fail("pass_ms", "is 0");
    // All passes of a run share one length: the first pass sets run.pass_ms, and a 5000 ms pass
    // after 6000 ms ones is refused.
    if (run.pass_ms != 0 && run.pass_ms != pass_ms)
        return fail("pass_ms", std::to_string(pass_ms) + " ms after passes of " +
                                   std::to_string(run.pass_ms) +
                                   " ms; their counts cannot be pooled");
    run.pass_ms = pass_ms;
    // 1.0.0 checked nothing: its passes are neither valid nor busy as far as the file says.
    p.valid = p.busy = Checked::not_checked;
    // An absent valid or busy member keeps not_checked, and a null one reads as not_checked too.
    if (const Json* v = jv::member(o, "valid"))
        if (!(why = jv::checked(*v, p.valid)).empty()) return fail("valid", why);
    if (const Json* v = jv::member(o, "busy"))
        if (!(why = jv::checked(*v, p.busy)).empty()) return fail("busy", why);
    for (const auto& [key, percent] :
         {std::pair{"others_share", &p.others_percent},
          std::pair{"display_server_share", &p.display_server_percent}}) {
        const Json* v = jv::member(o, key);
        // A missing or null share leaves the Pass field as it was constructed.
        if (v == nullptr || v->is_null()) continue;
        if (!(why = jv::number(*v, *percent)).empty()) return fail(key, why);
        // Non-finite values were already refused by jv::number; the bounds 0 and 100 are
        // themselves accepted.
        if (*percent < 0 || *percent > 100) return fail(key, "is outside 0 to 100");
    }
    if (const Json* v = jv::member(o, "reasons")) {
        if (!v->is_array()) return fail("reasons", "is not a list");
        for (const Json& reason : *v) {
            if (!reason.is_string()) return fail("reasons", "holds an item that is not text");
            p.reasons.push_back(reason.get<std::string>());
        }
    }
    if (const Json* v = jv::member(o, "check_ms")) {
        if (!v->is_object()) return fail("check_ms", "is not an object");
        for (const auto& [name, cost] : v->items()) {
            Check c;
            c.name = name;
            // The fault names the check after the field, as in "check_ms: render is not a number".
            if (!(why = jv::number(cost, c.cost_ms)).empty())
                return fail("check_ms", name + " " + why);
            p.checks.push_back(std::move(c));
        }
    }
    if (const Json* v = jv::member(o, "frame_histogram")) {
        if (!(why = jv::counts(*v, p.histogram)).empty()) return fail("frame_histogram", why);
        // An empty list is taken as no histogram; any other length must be exactly kHistogramBins.
        if (!p.histogram.empty() && p.histogram.size() != kHistogramBins)
            return fail("frame_histogram", "has " + std::to_string(p.histogram.size()) +
                                               " bins, not " + std::to_string(kHistogramBins));
    }
    // Only the first dated pass sets the date when no description came before; a later description
    // line overwrites it.
    if (run.date.empty())
        if (const Json* v = jv::member(o, "date"); v != nullptr && v->is_string())
            run.date = v->get<std::string>();
    // A fault in the pass's facts also drops the pass, since it is stored only after this.
    if (!take_facts(o, false, run, r, error)) return false;
    run.passes.push_back(std::move(p));
    return true;
}

}  // namespace

Expected<Run> parse_json_lines(std::string_view bytes, std::string_view source_name) {
    // The line count starts at 0 and is raised before each line is looked at, so faults give
    // 1-based lines with blank ones counted.
    LoadPlace r{std::string(source_name), 0};
    Run run;
    run.form = Form::json_lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // For a last line with no newline this moves past the end and ends the loop.
        start = end + 1;
        ++r.line;
        // Lines of only spaces, tabs or carriage returns are skipped, so CRLF endings and trailing
        // blank lines read.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        Json o;
        host::JsonFault fault;
        if (!host::parse_json(line, o, fault))
            return r.fault("", "not a JSON object: " + fault.what);
        if (!o.is_object()) return r.fault("", "not a JSON object");
        LoadError error;
        // Tested first, so a pass line that also carries a description member is read as a pass.
        if (jv::member(o, "frames") != nullptr && jv::member(o, "pass") != nullptr) {
            if (!take_pass(o, run, r, error)) return error;
        } else if (is_description(o)) {
            const Json& d = *jv::member(o, "description");
            if (!d.is_object()) return r.fault("description", "is not an object");
            if (!take_facts(d, true, run, r, error)) return error;
            // The run's start: its description is printed before the first pass.
            if (const Json* v = jv::member(o, "date"); v != nullptr && v->is_string())
                run.date = v->get<std::string>();
        } else if (!is_closing(o) && !is_verdict(o)) {
            // Reached only by objects that are none of the four kinds; closing and verdict lines
            // skip this and add nothing to the run.
            return r.fault("",
                           "neither a pass, a run's description, a closing mean nor a "
                           "stress verdict");
        }
    }
    // The error names the file only: its line stays 0, so error_text prints no line.
    if (run.passes.empty()) {
        LoadError e;
        e.file = r.file;
        e.message = "holds no pass";
        return e;
    }
    // The edges come from the fixed table once any pass has bins; passes without bins do not clear
    // them.
    for (const Pass& p : run.passes)
        if (!p.histogram.empty() && run.histogram_edges_us.empty())
            run.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                          std::end(kHistogramUpperEdgesUs));
    // Runs last, after every fact from descriptions and passes is in, so only facts still absent
    // become "unknown".
    mark_unrecorded_machine_facts(run);
    return run;
}

}  // namespace results
