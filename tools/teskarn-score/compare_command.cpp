#include "compare_command.h"

#include <cstdio>
#include <utility>

#include "results/compare_json.h"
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

// What the comparison prints on standard output, and why it stops when it does. Its page is the
// one comparison page whatever the wording.
struct Printed {
    std::vector<std::string> lines;
    std::string refusal;
};

// The lines for people: two results files keep the two-file comparison that scripts read;
// anything else is the comparison of runs.
Printed text_of(const std::vector<results::NamedRun>& runs) {
    if (results::takes_two_file_wording(runs)) {
        results::TwoFileText two = results::two_file_text(runs[0], runs[1]);
        return {std::move(two.lines), std::move(two.refusal)};
    }
    Printed t;
    t.refusal = results::pass_length_refusal(runs);
    if (t.refusal.empty()) t.lines = results::compare_runs_lines(runs);
    return t;
}

// One JSON document, whatever the operands.
Printed json_of(const std::vector<results::NamedRun>& runs) {
    Printed t;
    t.refusal = results::pass_length_refusal(runs);
    if (t.refusal.empty()) t.lines = {results::comparison_json(runs)};
    return t;
}

// The one place that picks the renderer.
Printed render(const std::vector<results::NamedRun>& runs, CompareOutput output) {
    return output == CompareOutput::json ? json_of(runs) : text_of(runs);
}

}  // namespace

int compare_command(const std::vector<std::string>& operands, const std::string& history,
                    const std::string& report, CompareOutput output) {
    std::string error;
    if (!report.empty() && !check_report_path(report, error)) return refuse(error);
    std::vector<results::NamedRun> runs;
    for (const std::string& operand : operands) {
        results::Expected<results::NamedRun> run = results::find_run(operand, history);
        if (!run) return refuse(results::error_text(run.error()));
        runs.push_back(std::move(*run));
    }
    const Printed r = render(runs, output);
    for (const std::string& line : r.lines) print_line(line);
    if (!r.refusal.empty()) return refuse(r.refusal);
    std::fflush(stdout);
    if (!report.empty() && !write_report_file(report, results::compare_page(runs), error))
        return refuse(error);
    return 0;
}
