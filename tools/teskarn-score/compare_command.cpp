#include "compare_command.h"

#include <cstdio>

#include "compare_runs_page.h"
#include "html_report.h"
#include "results/compare_text.h"
#include "results/operand.h"
#include "results_output.h"
#include "score_console.h"

namespace {

int refuse(const std::string& message) {
    print_error(message);
    return kStatusCompareRefused;
}

// What the comparison prints and shows: its lines (and why it stops, when it does), and its page.
struct Rendered {
    results::TwoFileText text;
    std::string (*page)(const std::vector<results::NamedRun>&);
};

std::string two_file_page(const std::vector<results::NamedRun>& runs) {
    return html_compare_report(compared_side(runs[0]), compared_side(runs[1]));
}

// The one place that picks the wording: two results files keep the two-file comparison that
// scripts read; anything else is the comparison of runs.
Rendered render(const std::vector<results::NamedRun>& runs) {
    if (results::takes_two_file_wording(runs))
        return {results::two_file_text(runs[0], runs[1]), two_file_page};
    Rendered r{{}, compare_runs_page};
    for (const results::NamedRun& run : runs) {
        if (run.run.pass_ms == runs.front().run.pass_ms) continue;
        r.text.refusal = run.name + " has passes of " + std::to_string(run.run.pass_ms) + " ms, " +
                         runs.front().name + " of " + std::to_string(runs.front().run.pass_ms) +
                         " ms; their counts cannot be compared";
        return r;
    }
    r.text.lines = results::compare_runs_lines(runs);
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
    for (const std::string& line : r.text.lines) print_line(line);
    if (!r.text.refusal.empty()) return refuse(r.text.refusal);
    std::fflush(stdout);
    if (!report.empty() && !write_report_file(report, r.page(runs), error)) return refuse(error);
    return 0;
}
