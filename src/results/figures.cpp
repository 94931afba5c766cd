/*
 * Turns a run's passes into the figures shown for it: which passes count, and the mean, sample
 * deviation and range of their frame counts, plus how many passes were invalid, unchecked or busy.
 * figures_of() filters the passes with counts() and then hands the kept counts to spread_of().
 * spread_text() and median_of() format or summarise those counts.
 */
#include "results/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace results {

Spread spread_of(const std::vector<std::uint32_t>& counts) {
    Spread s;
    // With no counts, every field stays at zero.
    if (counts.empty()) return s;
    double sum = 0;
    s.min = s.max = counts.front();
    for (const std::uint32_t c : counts) {
        sum += c;
        s.min = std::min(s.min, c);
        s.max = std::max(s.max, c);
    }
    s.mean = sum / static_cast<double>(counts.size());
    // A sample deviation divides by n - 1, so it needs two counts; with one count, stdev stays 0.
    // Example: 100, 110 and 120 give mean 110, squares 200 and stdev sqrt(200 / 2) = 10.
    if (counts.size() > 1) {
        double squares = 0;
        for (const std::uint32_t c : counts) squares += (c - s.mean) * (c - s.mean);
        s.stdev = std::sqrt(squares / static_cast<double>(counts.size() - 1));
    }
    return s;
}

std::string spread_text(const Spread& s, std::size_t passes) {
    auto fixed = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", v);
        return std::string(buf);
    };
    // A mean of 0 would divide by zero, so the relative spread is then shown as 0.
    const double relative = s.mean > 0 ? 100.0 * s.stdev / s.mean : 0;
    return "mean " + fixed(s.mean) + " frames over " + std::to_string(passes) + " passes, spread " +
           std::to_string(s.min) + "-" + std::to_string(s.max) + " (standard deviation " +
           fixed(s.stdev) + ", " + fixed(relative) + " %)";
}

bool counts(const Pass& p) {
    return p.valid != Checked::no;
}

Figures figures_of(const Run& run) {
    Figures f;
    f.passes = run.passes.size();
    for (const Pass& p : run.passes) {
        if (!counts(p)) {
            ++f.invalid;
            continue;
        }
        f.counted.push_back(p.frames);
        // Each bool adds 0 or 1 to its tally.
        f.unchecked += p.valid == Checked::not_checked;
        f.busy += p.busy == Checked::yes;
        f.busy_unchecked += p.busy == Checked::not_checked;
    }
    f.spread = spread_of(f.counted);
    return f;
}

double median_of(std::vector<std::uint32_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Example: {3,1,2} sorts to 1,2,3 and the odd count picks 2; {4,1,3,2} gives (2 + 3) / 2 =
    // 2.5. The cast makes the sum a double, so two large counts cannot wrap.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + static_cast<double>(values[n / 2])) / 2;
}

}  // namespace results
