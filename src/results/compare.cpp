/*
 * Compares the counts of runs. compare_runs gets each run's figures from facts.h and compares its
 * counted values with the first run's through compare_counts, which runs Welch's t-test. The
 * p-value comes from student_t_two_sided_p through incomplete_beta and beta_fraction. compare_runs
 * also lists the description facts whose text differs from the baseline's. The text functions turn
 * a Comparison into sentences, and pass_length_refusal names the first run whose pass length
 * differs from the first run's.
 */
#include "results/compare.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "results/facts.h"

namespace results {

namespace {

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Continued fraction of the regularized incomplete beta function, evaluated by the modified
// Lentz method; converges quickly for x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-15;
    double c = 1;
    double d = 1 - (a + b) * x / (a + 1);
    // Values near zero are replaced by kTiny so that the reciprocal never divides by zero.
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double result = d;
    for (int m = 1; m <= 300; ++m) {
        const double m2 = 2.0 * m;
        // Even step.
        double term = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1 + term * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + term / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        result *= d * c;
        // Odd step.
        term = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1 + term * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + term / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        const double step = d * c;
        result *= step;
        // Stops once a full step changes the result by less than 1e-15, or after 300 steps.
        if (std::fabs(step - 1) < kEpsilon) break;
    }
    return result;
}

// I_x(a, b), the regularized incomplete beta function, for 0 <= x <= 1.
double incomplete_beta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x^a (1 - x)^b / B(a, b), worked out through logarithms so that large a and b do not
    // overflow. log1p keeps (1 - x) accurate for small x.
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
    // Uses I_x(a, b) = 1 - I_(1-x)(b, a), so the fraction is always evaluated on the side where it
    // converges quickly.
    return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

}  // namespace

double student_t_two_sided_p(double t, double df) {
    if (std::isinf(t)) return 0;
    return incomplete_beta(df / 2, 0.5, df / (df + t * t));
}

Comparison compare_counts(const std::vector<std::uint32_t>& a,
                          const std::vector<std::uint32_t>& b) {
    Comparison c;
    c.a = spread_of(a);
    c.b = spread_of(b);
    c.passes_a = a.size();
    c.passes_b = b.size();
    if (c.a.mean > 0) {
        c.has_percent = true;
        c.difference_percent = 100.0 * (c.b.mean - c.a.mean) / c.a.mean;
    }
    // With fewer than 2 passes on either side there is no spread to test, so testable stays false
    // and t, df and p are not set.
    if (a.size() < 2 || b.size() < 2) return c;
    c.testable = true;
    // The variance of each mean, stdev² / n.
    const double va = c.a.stdev * c.a.stdev / static_cast<double>(a.size());
    const double vb = c.b.stdev * c.b.stdev / static_cast<double>(b.size());
    const double difference = c.b.mean - c.a.mean;
    if (va + vb == 0) {
        // No noise at all: any difference stands out, none does not.
        c.t = difference == 0 ? 0
                              : std::copysign(std::numeric_limits<double>::infinity(), difference);
        // df is not set on this branch, and welch_text then leaves out the degrees of freedom.
        c.p = difference == 0 ? 1 : 0;
    } else {
        c.t = difference / std::sqrt(va + vb);
        // The Welch–Satterthwaite estimate of the degrees of freedom.
        c.df = (va + vb) * (va + vb) /
               (va * va / static_cast<double>(a.size() - 1) +
                vb * vb / static_cast<double>(b.size() - 1));
        c.p = student_t_two_sided_p(c.t, c.df);
    }
    c.beyond_noise = c.p < kSignificanceLevel;
    return c;
}

std::string relative_text(const Comparison& c, const std::string& a) {
    if (!c.has_percent) return "no percentage: " + a + "'s mean is 0";
    // Said as rounded, so that "0.0 % above" never appears.
    const std::string percent = fixed(std::fabs(c.difference_percent), 1);
    // Compares rounded texts, so -0.04 reads "the same as" rather than "0.0 % below". The fabs
    // above keeps "-0.0" from appearing.
    if (percent == fixed(0, 1)) return "the same as " + a;
    return percent + " % " + (c.difference_percent > 0 ? "above " : "below ") + a;
}

std::string welch_text(const Comparison& c) {
    const std::string rule =
        "Welch's t-test, two-sided, at the " + fixed(100 * kSignificanceLevel, 0) + " % level: ";
    if (!c.testable) {
        return rule +
               "needs at least 2 passes in each file; cannot tell whether the difference is "
               "larger than the noise";
    }
    std::string test =
        rule + "t = " + (std::isinf(c.t) ? std::string(c.t > 0 ? "+inf" : "-inf") : fixed(c.t, 2));
    if (c.df > 0) test += ", " + fixed(c.df, 1) + " degrees of freedom";
    test += ", p = " + fixed(c.p, 3) + ": the difference is ";
    return test + (c.beyond_noise ? "larger than the noise" : "within the noise");
}

std::string fixed_text(double value, int decimals) {
    return fixed(value, decimals);
}

// Counts like spreadsheet columns: 0 is A, 25 is Z and 26 is AA. Tracing 26: 27 becomes 26, giving
// 'A' and 26 / 26 = 1; then 0 gives 'A' and the loop ends, so the result is AA.
std::string run_letter(std::size_t index) {
    std::string letters;
    ++index;
    while (index > 0) {
        --index;
        letters.insert(letters.begin(), static_cast<char>('A' + index % 26));
        index /= 26;
    }
    return letters;
}

std::vector<AgainstBaseline> compare_runs(const std::vector<NamedRun>& runs) {
    std::vector<AgainstBaseline> out;
    if (runs.empty()) return out;
    const Run& base = runs.front().run;
    const Figures base_figures = figures_of(base);
    for (const NamedRun& named : runs) {
        AgainstBaseline c;
        c.figures = figures_of(named.run);
        // The first run is also compared with itself, so every run gets an entry at the same
        // position.
        c.comparison = compare_counts(base_figures.counted, c.figures.counted);
        c.comparable = !base_figures.counted.empty() && !c.figures.counted.empty();
        out.push_back(std::move(c));
        // The baseline's entry is kept but lists no fact differences.
        if (&named == &runs.front()) continue;
        // The baseline's keys come first in their order, then keys found only in this run.
        std::vector<std::string> keys;
        for (const Fact& f : base.description) keys.push_back(f.key);
        for (const Fact& f : named.run.description) {
            bool known = false;
            for (const std::string& key : keys) known = known || key == f.key;
            if (!known) keys.push_back(f.key);
        }
        for (const std::string& key : keys) {
            const Fact* a = find_fact(base, key);
            const Fact* b = find_fact(named.run, key);
            // Facts whose texts match are skipped. A key missing on one side is still listed, with
            // that side shown as "not recorded".
            if (a != nullptr && b != nullptr && fact_text(*a) == fact_text(*b)) continue;
            FactDifference d{key, std::nullopt, std::nullopt};
            if (b != nullptr) d.value = fact_text(*b);
            if (a != nullptr) d.baseline = fact_text(*a);
            out.back().differs.push_back(
                fact_label(key) + ": " + d.value.value_or("(not recorded)") +
                " (baseline: " + d.baseline.value_or("not recorded") + ")");
            out.back().differences.push_back(std::move(d));
        }
    }
    return out;
}

std::string pass_length_refusal(const std::vector<NamedRun>& runs) {
    for (const NamedRun& run : runs) {
        // Each run is checked against the first. With no runs the loop never runs, so front() is
        // never called.
        if (run.run.pass_ms == runs.front().run.pass_ms) continue;
        return run.name + " has passes of " + std::to_string(run.run.pass_ms) + " ms, " +
               runs.front().name + " of " + std::to_string(runs.front().run.pass_ms) +
               " ms; their counts cannot be compared";
    }
    // An empty text means every pass length matches.
    return {};
}

}  // namespace results
