// The comparison of runs: each against the first (the baseline), by Welch's t-test on the counts
// of their passes that count, with the facts of their descriptions that differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/figures.h"
#include "results/run.h"

namespace results {

// The rule, as printed: Welch's t-test (unequal variances), two-sided, at the 5 % level.
inline constexpr double kSignificanceLevel = 0.05;

struct Comparison {
    Spread a, b;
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

// A run as the command line named it.
struct NamedRun {
    std::string name;    // as the user named it
    std::string source;  // the file it was read from
    Run run;
};

// A fact of the description that a run and the baseline do not record alike.
struct FactDifference {
    std::string key;
    std::optional<std::string> value;     // the run's, as fact_text gives it; none: not recorded
    std::optional<std::string> baseline;  // the baseline's
    bool operator==(const FactDifference&) const = default;
};

// Each run against the first.
struct AgainstBaseline {
    Figures figures;
    // Of the counted passes, the baseline as A. Meaningless when either side has no counted pass
    // (`comparable` false): there is nothing to compare.
    Comparison comparison;
    bool comparable = false;
    std::vector<FactDifference> differences;  // the baseline's facts first, then the run's own
    std::vector<std::string>
        differs;  // the same in words: "Video driver: x11 (baseline: offscreen)"
};
std::vector<AgainstBaseline> compare_runs(const std::vector<NamedRun>& runs);

// Why the runs cannot be compared at all: one whose passes are of another length than the
// baseline's ("b has passes of 200 ms, a of 6000 ms; ..."); empty when they can.
std::string pass_length_refusal(const std::vector<NamedRun>& runs);

// "A", "B", ... "Z", "AA", ...
std::string run_letter(std::size_t index);

// B's difference from A in words: "21.5 % below A", "3.0 % above A", "the same as A"; `a` names
// the baseline.
std::string relative_text(const Comparison& c, const std::string& a);
// The verdict of Welch's test in words, as the two-file comparison prints it.
std::string welch_text(const Comparison& c);

// "12.35" for `value` with `decimals` decimals.
std::string fixed_text(double value, int decimals);

}  // namespace results
