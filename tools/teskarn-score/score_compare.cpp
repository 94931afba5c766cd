/*
 * Compares two sets of per-pass frame counts. compare_counts works out both means and spreads, the
 * percentage difference and Welch's t-test. Its two-sided p value comes from the regularized
 * incomplete beta function, evaluated as a continued fraction. Text functions turn a Comparison
 * into lines, and helpers report which recorded facts differ between two results files and how
 * many passes were busy or ignored.
 */
#include "score_compare.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Adds a plus sign only for values above 0. Zero prints without a sign, and negative values keep
// their own minus.
std::string signed_fixed(double v, int decimals) {
    return (v > 0 ? "+" : "") + fixed(v, decimals);
}

// Continued fraction of the regularized incomplete beta function, evaluated by the modified
// Lentz method; converges quickly for x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) {
    // kTiny keeps every denominator away from 0. The loop stops when a step changes the result by
    // less than kEpsilon, or after 300 rounds.
    constexpr double kTiny = 1e-300;
    constexpr double kEpsilon = 1e-15;
    double c = 1;
    double d = 1 - (a + b) * x / (a + 1);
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
        if (std::fabs(step - 1) < kEpsilon) break;
    }
    return result;
}

// I_x(a, b), the regularized incomplete beta function, for 0 <= x <= 1.
double incomplete_beta(double a, double b, double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
    return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

}  // namespace

// p = I_x(df / 2, 1 / 2) with x = df / (df + t * t). For example, t = 0 gives x = 1 and so p = 1.
// An infinite t returns 0 before the formula is reached.
double student_t_two_sided_p(double t, double df) {
    if (std::isinf(t)) return 0;
    return incomplete_beta(df / 2, 0.5, df / (df + t * t));
}

// The percentage needs a positive mean for A; means of 200 and 210 give 5.0. The test needs at
// least 2 passes in each list. With fewer, testable stays false and t, df and p keep their
// defaults.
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
    if (a.size() < 2 || b.size() < 2) return c;
    c.testable = true;
    const double va = c.a.stdev * c.a.stdev / static_cast<double>(a.size());
    const double vb = c.b.stdev * c.b.stdev / static_cast<double>(b.size());
    const double difference = c.b.mean - c.a.mean;
    // With both variances 0, df is not set. welch_text prints df only when it is above 0.
    if (va + vb == 0) {
        // No noise at all: any difference stands out, none does not.
        c.t = difference == 0 ? 0
                              : std::copysign(std::numeric_limits<double>::infinity(), difference);
        c.p = difference == 0 ? 1 : 0;
    } else {
        c.t = difference / std::sqrt(va + vb);
        // These are the Welch-Satterthwaite degrees of freedom. With equal va and vb and 5 passes
        // in each list, they come to 8.
        c.df = (va + vb) * (va + vb) /
               (va * va / static_cast<double>(a.size() - 1) +
                vb * vb / static_cast<double>(b.size() - 1));
        c.p = student_t_two_sided_p(c.t, c.df);
    }
    c.beyond_noise = c.p < kSignificanceLevel;
    return c;
}

// The percentage is rounded to one decimal before a direction is chosen. So a difference of 0.04 %
// reads "the same as" rather than "0.0 % above".
std::string relative_text(const Comparison& c, const std::string& a) {
    if (!c.has_percent) return "no percentage: " + a + "'s mean is 0";
    // Said as rounded, so that "0.0 % above" never appears.
    const std::string percent = fixed(std::fabs(c.difference_percent), 1);
    if (percent == fixed(0, 1)) return "the same as " + a;
    return percent + " % " + (c.difference_percent > 0 ? "above " : "below ") + a;
}

// The level is printed as a whole percent, so a level of 0.05 reads "5 %".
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

std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b) {
    std::vector<std::string> lines;
    lines.push_back("A " + name_a + ": " + spread_line(c.a, c.passes_a, false));
    lines.push_back("B " + name_b + ": " + spread_line(c.b, c.passes_b, false));
    lines.push_back("difference B - A: " + signed_fixed(c.b.mean - c.a.mean, 1) + " frames (" +
                    relative_text(c, "A") + ")");
    lines.push_back(welch_text(c));
    return lines;
}

namespace {

// renderer has no entry among the description's fields, so its label is given here. Any other
// unknown key is shown as it is. A default RunDescription is enough here because only keys and
// labels are read.
std::string label_of(const std::string& key) {
    if (key == "renderer") return "Renderer";
    for (const DescriptionField& f : description_fields(RunDescription{})) {
        if (f.key == key) return f.label;
    }
    return key;
}

// Several values are joined with " and ", and an empty value shows as "(empty)".
std::string values_text(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : " and ") + (v.empty() ? "(empty)" : v);
    return text;
}

}  // namespace

// A key is skipped only when both files hold the same list with at most one value. A key holding
// two or more values is reported even when the two files agree: this is the "within one" of the
// heading. The second loop adds the keys that only B records.
std::vector<std::string> description_difference_lines(const ResultsFile& a, const ResultsFile& b) {
    std::vector<std::string> differences;
    auto note = [&](const std::string& key, const std::vector<std::string>* va,
                    const std::vector<std::string>* vb) {
        if (va != nullptr && vb != nullptr && *va == *vb && va->size() <= 1) return;
        std::string line = "  " + label_of(key) + ": ";
        line += va != nullptr ? "A " + values_text(*va) : "A does not record it";
        line += vb != nullptr ? ", B " + values_text(*vb) : ", B does not record it";
        differences.push_back(line);
    };
    for (const auto& [key, values] : a.description) note(key, &values, description_values(b, key));
    for (const auto& [key, values] : b.description) {
        if (description_values(a, key) == nullptr) note(key, nullptr, &values);
    }
    std::vector<std::string> lines;
    if (differences.empty()) {
        lines.push_back("Description: the two files agree in every fact they record");
        return lines;
    }
    lines.push_back("Description: " + std::to_string(differences.size()) +
                    (differences.size() == 1 ? " fact differs" : " facts differ") +
                    " between the files (or within one):");
    lines.insert(lines.end(), differences.begin(), differences.end());
    return lines;
}

// Returns an empty string when neither file has a busy valid pass. Otherwise both counts are
// given, zeros included.
std::string busy_passes_line(const ResultsFile& a, const ResultsFile& b) {
    const std::size_t busy_a = busy_valid_passes(a), busy_b = busy_valid_passes(b);
    if (busy_a == 0 && busy_b == 0) return {};
    auto of = [](std::size_t n, const char* file) {
        return std::to_string(n) + (n == 1 ? " pass" : " passes") + " of " + file;
    };
    return "Busy, counted but likely low (other programs used more than a quarter of the "
           "processors): " +
           of(busy_a, "A") + ", " + of(busy_b, "B");
}

// Returns an empty string when neither file ignored a pass. Otherwise both counts are given, zeros
// included.
std::string ignored_passes_line(const ResultsFile& a, const ResultsFile& b) {
    if (a.invalid_passes == 0 && b.invalid_passes == 0) return {};
    auto of = [](std::size_t n, const char* file) {
        return std::to_string(n) + (n == 1 ? " pass" : " passes") + " of " + file;
    };
    return "Ignored, as not valid: " + of(a.invalid_passes, "A") + ", " + of(b.invalid_passes, "B");
}
