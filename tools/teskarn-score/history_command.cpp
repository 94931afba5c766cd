#include "history_command.h"

#include <cstdio>

#include "compare_runs.h"
#include "history_page.h"
#include "host/file_io.h"
#include "html_report.h"
#include "run_history.h"
#include "score_console.h"

namespace {

int refuse(const std::string& message) {
    print_error(message);
    return 2;
}

}  // namespace

bool is_csv_pair(const std::vector<std::string>& operands) {
    if (operands.size() != 2) return false;
    for (const std::string& path : operands) {
        if (host::path_kind(path.c_str()) != host::PathKind::file) return false;
        // A result file of the history is one object that names its format; the two-file
        // comparison reads CSV and the lines of --json.
        std::FILE* f = host::open_stdio(path.c_str(), "rb");
        if (f == nullptr) return false;
        char head[64] = {};
        const std::size_t n = std::fread(head, 1, sizeof head - 1, f);
        std::fclose(f);
        if (std::string(head, n).find("\"format\":\"teskarn-bench result\"") != std::string::npos)
            return false;
    }
    return true;
}

int list_history(const std::string& folder, const std::string& report) {
    if (folder.empty())
        return refuse("no results folder: set HOME, or name one with --history DIR");
    std::vector<HistoryRun> runs;
    std::vector<std::string> skipped;
    std::string error;
    if (!read_history(folder, runs, skipped, error)) return refuse(error);
    // What is not a result is named, never read further nor touched.
    for (const std::string& s : skipped) print_error(s);
    if (runs.empty()) {
        print_line("no runs in " + folder);
    } else {
        for (const std::string& line : history_lines(runs)) print_line(line);
    }
    std::fflush(stdout);
    if (!report.empty() && !write_report_file(report, history_page(folder, runs, skipped), error))
        return refuse(error);
    return 0;
}

int compare_runs_command(const std::vector<std::string>& operands, const std::string& folder,
                         const std::string& report) {
    std::vector<ComparedRun> runs;
    std::string error;
    for (const std::string& operand : operands) {
        ComparedRun run;
        if (!load_compared_run(operand, folder, run, error)) return refuse(error);
        if (!runs.empty() && run.pass_ms != runs.front().pass_ms)
            return refuse(operand + " has passes of " + std::to_string(run.pass_ms) + " ms, " +
                          runs.front().name + " of " + std::to_string(runs.front().pass_ms) +
                          " ms; their counts cannot be compared");
        runs.push_back(std::move(run));
    }
    for (const std::string& line : compare_runs_lines(runs)) print_line(line);
    std::fflush(stdout);
    if (!report.empty() && !write_report_file(report, compare_runs_page(runs), error))
        return refuse(error);
    return 0;
}
