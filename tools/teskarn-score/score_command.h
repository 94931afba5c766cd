// What teskarn-score does for a command line: show its help or version, compare results files,
// or measure.
#pragma once

#include "score_options.h"

// The exit status of the run of `options`.
int run_score_command(const ScoreOptions& options);
