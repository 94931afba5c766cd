// A measured run as the results model keeps it in the history.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pass_checks.h"
#include "results/run.h"
#include "run_description.h"
#include "score_pass.h"

// The result of one pass of the scorer, every check made.
results::Pass result_pass(const PassResult& r, const PassValidity& v);
// The run of the scorer: its description, its passes, its label (empty: its date) and start.
results::Run run_record(const RunDescription& d, std::uint32_t pass_ms, const std::string& label,
                        const std::string& date, std::vector<results::Pass> passes);
