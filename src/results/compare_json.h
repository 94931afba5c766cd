// The comparison as one JSON document, for scripts: every run with its figures, each against the
// baseline with the difference and Welch's verdict, and the facts of its description that differ
// from the baseline's. The text and the pages say the same to people.
#pragma once

#include <string>
#include <vector>

#include "results/compare.h"

namespace results {

// The document's own name and version, so that a reader knows it from a run's file.
inline constexpr const char* kComparisonFormat = "teskarn-bench comparison";
inline constexpr int kComparisonFormatVersion = 1;

// The comparison of `runs` (the first the baseline) as one line of JSON. The runs are taken to
// be of one pass length (see pass_length_refusal).
std::string comparison_json(const std::vector<NamedRun>& runs);

}  // namespace results
