#include "score_command.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/result_date.h"
#include "app/result_record.h"
#include "compare_command.h"
#include "history_command.h"
#include "host/folders.h"
#include "render/back_buffer.h"
#include "results/page_report.h"
#include "results_output.h"
#include "run_description.h"
#include "run_record.h"
#include "score_console.h"
#include "score_measure.h"
#include "score_program.h"
#include "score_report.h"
#include "score_words.h"
#include "stress.h"
#include "submit_command.h"

namespace {

// What one pass prints. A pass that does not count says so first; the JSON lines stay JSON,
// with that line beside them on standard error. A busy machine is a warning: standard error.
void show_pass(const ScoreOptions& options, const RunDescription& description, int pass,
               const MeasuredPass& m) {
    if (!m.validity.valid) {
        if (options.json)
            print_error(invalid_line(m.validity));
        else
            print_line(invalid_line(m.validity));
    }
    if (m.validity.busy) print_error(busy_line(m.validity));
    if (options.json) {
        print_line(json_pass(description, pass, options.pass_ms, m.result, m.validity));
    } else {
        std::string message;
        for (const std::string& line : score_message_lines(m.result.frames)) message += line + '\n';
        print_text(message);
        // The result in words the console shows, where it cannot show the scene's own.
        if (!output_shows(message)) print_line(score_english_line(m.result.frames));
    }
    flush_output();
}

// The pass as the report page keeps it: with the times of its timed frames.
results::ReportPass report_pass(const MeasuredPass& m, const FrameTimes& times) {
    results::ReportPass kept;
    kept.pass = result_pass(m.result, m.validity);
    kept.date = m.result.date;
    kept.ratio = ratio_text(m.result.frames);
    kept.score_lines = score_message_lines(m.result.frames);
    kept.draw_ns.assign(times.draw_ns.begin(), times.draw_ns.begin() + times.recorded);
    kept.present_ns.assign(times.present_ns.begin(), times.present_ns.begin() + times.recorded);
    return kept;
}

// Every pass of the run, in order; then the closing line and the page.
int measure_passes(ScoreProgram& program, const ScoreOptions& options,
                   const RunDescription& description, ResultsOutput& results,
                   const std::string& history) {
    const std::string date = iso_local_date(std::time(nullptr));
    std::vector<results::Pass> kept;
    std::vector<StressPass> stress_passes;
    FrameTimes times(frame_capacity_for(options.pass_ms));
    std::vector<std::uint16_t> redrawn(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    std::vector<CountedPass> counted;
    std::vector<results::ReportPass> report_passes;
    std::string error;
    for (int pass = 1; pass <= options.passes; ++pass) {
        MeasuredPass m;
        if (!measure_pass(program, options.pass_ms, times, redrawn, m))
            return fail("the window was closed during a pass");
        counted.push_back({m.result.frames, m.validity.valid});
        kept.push_back(result_pass(m.result, m.validity));
        stress_passes.push_back({m.result.frames, m.validity.valid, m.validity.busy,
                                 m.validity.others_share < 0 ? -1 : 100 * m.validity.others_share});
        if (!options.report.empty()) report_passes.push_back(report_pass(m, times));
        show_pass(options, description, pass, m);
        if (!results.write_row(csv_row(description, pass, options.pass_ms, m.result, m.validity),
                               error))
            return fail(error);
    }
    const std::string closing = closing_line(counted, options.json);
    if (!closing.empty()) print_line(closing);
    const Stability stability = stability_of(stress_passes);
    if (options.stress != 0)
        print_line(options.json ? stability_json(stability) : stability_line(stability));
    if (!options.report.empty()) {
        std::string page =
            results::report_page(description_rows(description), options.pass_ms, report_passes);
        if (options.stress != 0) page = with_stability(page, stability);
        if (!write_report_file(options.report, page, error)) return fail(error);
    }
    // Kept once every pass is over: a run killed during one leaves no file.
    if (!options.no_history) {
        std::string path;
        if (!write_result_file(
                history,
                run_record(description, options.pass_ms, options.label, date, std::move(kept)),
                path, error))
            return fail(error);
    }
    return 0;
}

// Every output is checked before the program starts, so that nothing is measured for a file
// that cannot take it.
bool check_outputs(const ScoreOptions& options, std::string& error) {
    if (!options.results_file.empty() && !check_results_file(options.results_file, error))
        return false;
    return options.report.empty() || check_report_path(options.report, error);
}

int measure_command(const ScoreOptions& options, const std::string& history) {
    std::string error;
    if (!check_outputs(options, error)) return fail(error);
    // The history is an output too: refused before any pass, as the results file is.
    if (!options.no_history) {
        if (history.empty())
            return fail(
                "no folder for the results history (HOME is not set): name one with "
                "--history-dir DIR, or keep the run out with --no-history");
        if (!host::make_folders(history, error)) return fail("results history: " + error);
    }
    ScoreProgram program;
    const bool started = program.start(options.data, error);
    if (!program.remark().empty()) print_error(program.remark());
    if (!started) return fail(error);
    // Opened once the program is ready, so that a run that cannot start leaves no file behind.
    ResultsOutput results;
    if (!results.open(options.results_file, error)) return fail(error);
    RunDescription description;
    if (!describe_run(program, description, error)) return fail(error);
    // With --json the description is an object of its own: standard output stays JSON.
    print_line(options.json ? json_description(description, now_iso8601())
                            : description_line(description));
    flush_output();
    return measure_passes(program, options, description, results, history);
}

}  // namespace

int run_score_command(const ScoreOptions& options) {
    if (options.help) {
        print_text(score_usage());
        return 0;
    }
    if (options.version) {
        print_line(std::string("teskarn-score ") + TESKARN_VERSION);
        return 0;
    }
    const std::string history = history_folder(options.history_dir);
    if (options.list_history)
        return list_history(history, !options.history_dir.empty(), options.report);
    if (options.submit) return submit_command(options.submit_url, history);
    if (!options.compare.empty())
        return compare_command(options.compare, history, options.report,
                               options.json ? CompareOutput::json : CompareOutput::text);
    return measure_command(options, history);
}
