/*
 * Words comparisons for people in two shapes. compare_runs_lines prints the results of
 * compare_runs for any number of runs, each against run A. two_file_text keeps the older two-file
 * wording and builds it from figures_of and compare_counts directly: description differences,
 * ignored and busy passes, then the verdict from comparison_lines. takes_two_file_wording chooses
 * between the two shapes.
 */
#include "results/compare_text.h"

#include <cmath>

#include "results/facts.h"

namespace results {

namespace {

// Only positive values get a '+'; zero is printed without a sign.
std::string signed_fixed(double v, int decimals) {
    return (v > 0 ? "+" : "") + fixed_text(v, decimals);
}

// A fact may hold several values; they are joined as "x11 and wayland", and an empty value is
// shown as "(empty)".
std::string values_text(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : " and ") + (v.empty() ? "(empty)" : v);
    return text;
}

std::string passes_of(std::size_t n, const char* file) {
    return std::to_string(n) + (n == 1 ? " pass" : " passes") + " of " + file;
}

}  // namespace

std::vector<std::string> description_difference_lines(const Run& a, const Run& b) {
    std::vector<std::string> differences;
    auto note = [&](const std::string& key, const Fact* fa, const Fact* fb) {
        // A fact is passed over only when both files record it with the same values and at most
        // one value. A fact with two or more values is listed even when both files agree, since it
        // varies within a file.
        if (fa != nullptr && fb != nullptr && fa->values == fb->values && fa->values.size() <= 1)
            return;
        std::string line = "  " + fact_label(key) + ": ";
        line += fa != nullptr ? "A " + values_text(fa->values) : "A does not record it";
        line += fb != nullptr ? ", B " + values_text(fb->values) : ", B does not record it";
        differences.push_back(line);
    };
    // A's facts come first in A's order, then those only B records, so each key is noted once.
    for (const Fact& f : a.description) note(f.key, &f, find_fact(b, f.key));
    for (const Fact& f : b.description)
        if (find_fact(a, f.key) == nullptr) note(f.key, nullptr, &f);
    std::vector<std::string> lines;
    if (differences.empty()) {
        lines.push_back("Description: the two files agree in every fact they record");
        return lines;
    }
    // Three differing facts give "Description: 3 facts differ between the files (or within one):",
    // followed by their lines.
    lines.push_back("Description: " + std::to_string(differences.size()) +
                    (differences.size() == 1 ? " fact differs" : " facts differ") +
                    " between the files (or within one):");
    lines.insert(lines.end(), differences.begin(), differences.end());
    return lines;
}

std::vector<std::string> comparison_lines(const Comparison& c, const std::string& name_a,
                                          const std::string& name_b) {
    return {"A " + name_a + ": " + spread_text(c.a, c.passes_a),
            "B " + name_b + ": " + spread_text(c.b, c.passes_b),
            "difference B - A: " + signed_fixed(c.b.mean - c.a.mean, 1) + " frames (" +
                relative_text(c, "A") + ")",
            welch_text(c)};
}

bool takes_two_file_wording(const std::vector<NamedRun>& runs) {
    return runs.size() == 2 && runs[0].run.form != Form::history &&
           runs[1].run.form != Form::history;
}

TwoFileText two_file_text(const NamedRun& a, const NamedRun& b) {
    TwoFileText out;
    // Counts of passes of different lengths are not comparable, so this refusal comes with no
    // lines at all.
    if (a.run.pass_ms != b.run.pass_ms) {
        out.refusal = a.name + " has passes of " + std::to_string(a.run.pass_ms) + " ms, " +
                      b.name + " of " + std::to_string(b.run.pass_ms) +
                      " ms; their counts cannot be compared";
        return out;
    }
    out.lines = description_difference_lines(a.run, b.run);
    const Figures fa = figures_of(a.run), fb = figures_of(b.run);
    // Each of these lines appears when either file has such passes, and it then gives both files'
    // numbers, zero included.
    if (fa.invalid > 0 || fb.invalid > 0)
        out.lines.push_back("Ignored, as not valid: " + passes_of(fa.invalid, "A") + ", " +
                            passes_of(fb.invalid, "B"));
    if (fa.busy > 0 || fb.busy > 0)
        out.lines.push_back(
            "Busy, counted but likely low (other programs used more than a quarter of the "
            "processors): " +
            passes_of(fa.busy, "A") + ", " + passes_of(fb.busy, "B"));
    // This check comes after the description lines so they still print before the refusal. A is
    // checked first, so when neither file has a counted pass the refusal names A.
    for (const auto& [figures, named] : {std::pair{&fa, &a}, std::pair{&fb, &b}}) {
        if (figures->counted.empty()) {
            out.refusal = named->name + ": none of its passes is valid; nothing to compare";
            return out;
        }
    }
    const std::vector<std::string> verdict =
        comparison_lines(compare_counts(fa.counted, fb.counted), a.name, b.name);
    out.lines.insert(out.lines.end(), verdict.begin(), verdict.end());
    return out;
}

std::vector<std::string> compare_runs_lines(const std::vector<NamedRun>& runs) {
    std::vector<std::string> lines;
    const std::vector<AgainstBaseline> compared = compare_runs(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const NamedRun& named = runs[i];
        const Run& run = named.run;
        const AgainstBaseline& c = compared[i];
        // The label is shown only when it is set and differs from the name the run was given, e.g.
        // "B: new.csv, label 'patched'".
        std::string head = run_letter(i) + (i == 0 ? " (baseline)" : "") + ": " + named.name;
        if (!run.label.empty() && run.label != named.name) head += ", label '" + run.label + "'";
        if (!run.date.empty()) head += ", " + run.date;
        if (!run.machine.empty()) head += ", machine " + run.machine;
        lines.push_back(head);
        const Figures& f = c.figures;
        std::string passes = "  " + std::to_string(f.counted.size() - f.unchecked) + " valid of " +
                             std::to_string(f.passes) + " passes";
        if (f.unchecked > 0)
            passes += ", " + std::to_string(f.unchecked) + " not checked (counted)";
        if (f.busy > 0)
            passes += ", " + std::to_string(f.busy) + " busy (others used the processors)";
        // A run with no counted pass stops here, so its differing facts are not printed either.
        if (f.counted.empty()) {
            lines.push_back(passes + "; no valid pass: nothing to compare");
            continue;
        }
        passes += "; mean " + fixed_text(f.spread.mean, 1) + " frames";
        passes += f.counted.size() > 1 ? ", standard deviation " + fixed_text(f.spread.stdev, 1)
                                       : std::string(", one pass: no spread");
        lines.push_back(passes);
        // The baseline shows only its spread; the lines below are for the other runs.
        if (i == 0) continue;
        for (const std::string& d : c.differs) lines.push_back("  differs: " + d);
        if (!c.comparable) continue;
        const Comparison& k = c.comparison;
        const double frames = k.b.mean - k.a.mean;
        // Here, unlike signed_fixed, zero gets a '+'. Worked: A mean 100.0 and B mean 78.5 give
        // "-21.5 frames against A (21.5 % below A)".
        std::string diff = "  " + std::string(frames >= 0 ? "+" : "") + fixed_text(frames, 1) +
                           " frames against A";
        if (k.has_percent) {
            const double p = k.difference_percent;
            diff +=
                " (" + fixed_text(std::fabs(p), 1) + " % " + (p >= 0 ? "above" : "below") + " A)";
        }
        // With fewer than two counted passes on either side there is no variance, so t, df and p
        // are not printed.
        if (!k.testable) {
            diff += "; Welch's test needs 2 or more valid passes on each side";
        } else {
            diff += std::string("; Welch's t-test: ") +
                    (k.beyond_noise ? "beyond the noise" : "within the noise") +
                    " (t = " + fixed_text(k.t, 2) + ", df = " + fixed_text(k.df, 1) +
                    ", p = " + fixed_text(k.p, 3) + ")";
        }
        lines.push_back(diff);
    }
    return lines;
}

}  // namespace results
