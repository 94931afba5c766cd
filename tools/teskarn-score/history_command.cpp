#include "history_command.h"

#include <cstdio>

#include "results/history.h"
#include "results/history_text.h"
#include "results/page_history.h"
#include "results_output.h"
#include "score_console.h"

namespace {

int refuse(const std::string& message) {
    print_error(message);
    return kStatusCompareRefused;
}

}  // namespace

int list_history(const std::string& folder, bool named, const std::string& report) {
    if (folder.empty())
        return refuse("no results folder: set HOME, or name one with --history DIR");
    std::string error;
    // Before the listing, so that a page that cannot be written is not found out after it.
    if (!report.empty() && !check_report_path(report, error)) return refuse(error);
    const results::Expected<results::History> history = results::read_history(folder, named);
    if (!history) return refuse("results history: " + results::error_text(history.error()));
    // What is not a result is named, never read further nor touched.
    std::vector<std::string> skipped;
    for (const results::LoadError& s : history->skipped)
        skipped.push_back("skipped " + results::error_text(s));
    for (const std::string& s : skipped) print_error(s);
    if (history->runs.empty()) {
        print_line("no runs in " + folder);
    } else {
        for (const std::string& line : results::history_lines(history->runs)) print_line(line);
    }
    std::fflush(stdout);
    if (!report.empty() &&
        !write_report_file(report, results::history_page(folder, history->runs, skipped), error))
        return refuse(error);
    return 0;
}
