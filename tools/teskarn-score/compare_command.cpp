#include "compare_command.h"

#include <cstdio>

#include "results/compare_text.h"
#include "results/operand.h"
#include "results/page_compare.h"
#include "results_output.h"
#include "score_console.h"

namespace {

int refuse(const std::string& message) {
    print_error(message);
    return kStatusCompareRefused;
}

// What the comparison prints: its lines, and why it stops, when it does. Its page is the one
// comparison page whatever the wording.
using Rendered = results::TwoFileText;

// The one place that picks the wording: two results files keep the two-file comparison that
// scripts read; anything else is the comparison of runs.
Rendered render(const std::vector<results::NamedRun>& runs) {
    if (results::takes_two_file_wording(runs)) return results::two_file_text(runs[0], runs[1]);
    Rendered r;
    for (const results::NamedRun& run : runs) {
        if (run.run.pass_ms == runs.front().run.pass_ms) continue;
        r.refusal = run.name + " has passes of " + std::to_string(run.run.pass_ms) + " ms, " +
                    runs.front().name + " of " + std::to_string(runs.front().run.pass_ms) +
                    " ms; their counts cannot be compared";
        return r;
    }
    r.lines = results::compare_runs_lines(runs);
    return r;
}

}  // namespace

int compare_command(const std::vector<std::string>& operands, const std::string& history,
                    const std::string& report) {
    std::string error;
    if (!report.empty() && !check_report_path(report, error)) return refuse(error);
    std::vector<results::NamedRun> runs;
    for (const std::string& operand : operands) {
        results::Expected<results::NamedRun> run = results::find_run(operand, history);
        if (!run) return refuse(results::error_text(run.error()));
        runs.push_back(std::move(*run));
    }
    const Rendered r = render(runs);
    for (const std::string& line : r.lines) print_line(line);
    if (!r.refusal.empty()) return refuse(r.refusal);
    std::fflush(stdout);
    if (!report.empty() && !write_report_file(report, results::compare_page(runs), error))
        return refuse(error);
    return 0;
}
