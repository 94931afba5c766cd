// What a run's passes give: the counts that count, their spread, and how many were valid, busy
// or not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "results/run.h"

namespace results {

// A pass is busy when other programs took more than this share of the processors, in percent:
// its count is kept, but likely low.
inline constexpr double kBusyPercent = 25;

struct Spread {
    double mean = 0;
    double stdev = 0;  // sample standard deviation
    std::uint32_t min = 0;
    std::uint32_t max = 0;
};
Spread spread_of(const std::vector<std::uint32_t>& counts);
// "mean 110.0 frames over 3 passes, spread 100-120 (standard deviation 10.0, 9.1 %)"
std::string spread_text(const Spread& s, std::size_t passes);

// Whether a pass's count is a score: one found not valid is not; one never checked (the title
// scene's, 1.0.0's) is, and is shown as not checked.
bool counts(const Pass& p);

struct Figures {
    std::vector<std::uint32_t> counted;  // the counts of the passes that count, in order
    Spread spread;                       // of `counted`
    std::size_t passes = 0;
    std::size_t invalid = 0;         // found not valid: left out
    std::size_t unchecked = 0;       // never checked for validity, counted
    std::size_t busy = 0;            // of the counted passes, found busy
    std::size_t busy_unchecked = 0;  // of the counted passes, not checked for others' load
};
Figures figures_of(const Run& run);

// Middle of the sorted values (the mean of the middle two for an even count); 0 for none.
double median_of(std::vector<std::uint32_t> values);

}  // namespace results
