/*
 * Builds the results model's Pass and Run from a measured pass and run. The static_assert below
 * requires this scorer's histogram bin edges to equal the model's own, so files that carry no
 * edges are read with the right ones.
 */
#include "run_record.h"

#include <algorithm>
#include <iterator>

#include "app/result_record.h"

namespace {

// The files of --json and --results-file carry no bin edges: the model knows them as the
// scorer's.
static_assert(std::equal(std::begin(kHistogramUpperEdgesUs), std::end(kHistogramUpperEdgesUs),
                         std::begin(results::kHistogramUpperEdgesUs),
                         std::end(results::kHistogramUpperEdgesUs)));

const char* state_text(CheckState s) {
    switch (s) {
        case CheckState::passed:
            return "passed";
        case CheckState::failed:
            return "failed";
        case CheckState::not_run:
            break;
    }
    return "not run";
}

results::Checked checked(bool b) {
    return b ? results::Checked::yes : results::Checked::no;
}

}  // namespace

// A negative share stays -1. Any other share is a fraction turned into a percent, so 0.25 becomes
// 25.
results::Pass result_pass(const PassResult& r, const PassValidity& v) {
    results::Pass p;
    p.frames = r.frames;
    p.valid = checked(v.valid);
    p.busy = checked(v.busy);
    p.others_percent = v.others_share < 0 ? -1 : 100 * v.others_share;
    p.display_server_percent = v.display_server_share < 0 ? -1 : 100 * v.display_server_share;
    p.reasons = v.reasons;
    for (const PassCheck& c : v.checks)
        p.checks.push_back({c.name, state_text(c.state), c.detail, c.cost_ms});
    p.histogram = r.histogram;
    return p;
}

// An empty label becomes the date. Each description value is stored as a list holding one value.
results::Run run_record(const RunDescription& d, std::uint32_t pass_ms, const std::string& label,
                        const std::string& date, std::vector<results::Pass> passes) {
    results::Run r;
    r.program = "teskarn-score";
    r.date = date;
    r.label = label.empty() ? date : label;
    r.machine = machine_identity();
    r.pass_ms = pass_ms;
    r.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                std::end(kHistogramUpperEdgesUs));
    for (const DescriptionField& f : description_fields(d))
        r.description.push_back({f.key, {f.value}});
    r.passes = std::move(passes);
    return r;
}
