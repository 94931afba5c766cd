// The comparison as text: the wording of --compare for any number of runs, and the wording of
// the two-file comparison that scripts written for it read, kept as it always was.
#pragma once

#include <string>
#include <vector>

#include "results/compare.h"

namespace results {

// The lines --compare prints; run i is named by run_letter(i), A the baseline.
std::vector<std::string> compare_runs_lines(const std::vector<NamedRun>& runs);

// The two-file comparison of results files (CSV or JSON lines): its lines, and when it cannot
// compare, why (printed after the lines).
struct TwoFileText {
    std::vector<std::string> lines;
    std::string refusal;
};
TwoFileText two_file_text(const NamedRun& a, const NamedRun& b);

// The verdict of the two-file comparison: each file's spread, the difference and Welch's test.
std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b);
// Before the verdict: each fact whose values differ between the two files (or within one), one
// line each ("  Video driver: A x11, B offscreen"), under a line that counts them.
std::vector<std::string> description_difference_lines(const Run& a, const Run& b);

// Whether the two-file wording is the one for `runs`: two results files of --json or
// --results-file, as it was before the history existed.
bool takes_two_file_wording(const std::vector<NamedRun>& runs);

}  // namespace results
