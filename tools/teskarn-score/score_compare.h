// Two sets of pass counts side by side, and whether their difference stands out of the noise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results_file.h"
#include "score_report.h"

// The rule, as printed: Welch's t-test (unequal variances), two-sided, at the 5 % level.
inline constexpr double kSignificanceLevel = 0.05;

struct Comparison {
    CountSpread a, b;
    std::size_t passes_a = 0, passes_b = 0;
    bool has_percent = false;       // false when A's mean is 0
    double difference_percent = 0;  // (mean B - mean A) / mean A, in %
    bool testable = false;          // both sides have at least two passes
    double t = 0;                   // Welch's t of B against A
    double df = 0;                  // Welch-Satterthwaite degrees of freedom; 0 if undefined
    double p = 1;                   // two-sided p-value
    bool beyond_noise = false;      // p < kSignificanceLevel
};

Comparison compare_counts(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// Two-sided p-value of Student's t distribution with `df` > 0 degrees of freedom.
double student_t_two_sided_p(double t, double df);

// B's difference from A in words: "21.5 % below A", "3.0 % above A", "the same as A"; `a` names
// the baseline.
std::string relative_text(const Comparison& c, const std::string& a);
// The verdict of Welch's test in words, as --compare prints it and its page shows it.
std::string welch_text(const Comparison& c);

// The lines --compare prints for files `name_a` and `name_b`.
std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b);

// Before the verdict: each fact of the description whose values differ between the two files,
// one line each ("Video driver: A x11, B offscreen"), under a line that counts them; a fact
// only one file records is named as such.
std::vector<std::string> description_difference_lines(const ResultsFile& a, const ResultsFile& b);
// How many valid passes of each file were busy; empty when none.
std::string busy_passes_line(const ResultsFile& a, const ResultsFile& b);
// How many passes of each file did not count and were left out; empty when none.
std::string ignored_passes_line(const ResultsFile& a, const ResultsFile& b);
