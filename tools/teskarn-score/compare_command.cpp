#include "compare_command.h"

#include "compared_file.h"
#include "html_report.h"
#include "results_file.h"
#include "score_compare.h"
#include "score_console.h"

namespace {

int refuse(const std::string& message) {
    print_error(message);
    return kStatusCompareRefused;
}

void print_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) print_line(line);
}

}  // namespace

int compare_command(const std::string& path_a, const std::string& path_b,
                    const std::string& report) {
    ResultsFile a, b;
    std::string error;
    if (!read_results_file(path_a, a, error) || !read_results_file(path_b, b, error))
        return refuse(error);
    if (a.pass_ms != b.pass_ms) {
        return refuse(path_a + " has passes of " + std::to_string(a.pass_ms) + " ms, " + path_b +
                      " of " + std::to_string(b.pass_ms) + " ms; their counts cannot be compared");
    }
    print_lines(description_difference_lines(a, b));
    const std::string ignored = ignored_passes_line(a, b);
    if (!ignored.empty()) print_line(ignored);
    const std::string busy = busy_passes_line(a, b);
    if (!busy.empty()) print_line(busy);
    for (const auto& [file, path] : {std::pair{&a, &path_a}, std::pair{&b, &path_b}}) {
        if (file->frames.empty())
            return refuse(*path + ": none of its passes is valid; nothing to compare");
    }
    print_lines(comparison_lines(compare_counts(a.frames, b.frames), path_a, path_b));
    if (!report.empty() &&
        !write_report_file(
            report, html_compare_report(compared_file(path_a, a), compared_file(path_b, b)), error))
        return refuse(error);
    return 0;
}
