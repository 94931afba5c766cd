// A results file as one side of the comparison page.
#pragma once

#include <string>

#include "html_report.h"
#include "results_file.h"

// The frame histograms' last bin has no upper edge; the page draws it up to this.
inline constexpr double kComparedTopEdgeMs = 1000;

// `file`, read from `name`: its description as rows (a fact with several values in the file
// shows them all, joined by " / "), every pass with whether it counted, and the frame times of
// its valid passes summed into one histogram (none when the file records none, as 1.0.0's).
ComparedFile compared_file(const std::string& name, const ResultsFile& file);
