// What teskarn-score prints and records: the score message, JSON objects,
// CSV rows and the closing line of a run of several passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pass_checks.h"
#include "results/csv_form.h"
#include "results/figures.h"
#include "run_description.h"
#include "score_pass.h"

// The scene's score message for `frames`, in UTF-8, one string per line of the box.
std::vector<std::string> score_message_lines(std::uint32_t frames);
// The ratio to the required speed as the scene shows it, e.g. "1.00".
std::string ratio_text(std::uint32_t frames);

// The version of the results' form, in every CSV row and JSON object: 1.0.0 wrote 17 columns
// and no version; 2 adds the description, the checks, the histogram, the date with its offset
// and others_share as a percent; 3 the machine's clock, governor or power plan and hypervisor
// (in CSV, columns after format 2's).
inline constexpr int kResultsFormat = 3;

// The first JSON object of a run: the format, the date and the description, which the passes'
// objects repeat.
std::string json_description(const RunDescription& d, const std::string& date);
// One JSON object per pass: its count, times and histogram, every fact of the description and
// whether the pass is valid.
std::string json_pass(const RunDescription& d, int pass, std::uint32_t pass_ms, const PassResult& r,
                      const PassValidity& v);
// The header of a results file: the columns of 1.0.0 first, then the description's, then the
// pass's validity and histogram (results/csv_form.h keeps the form).
using results::csv_header;
using results::csv_header_1_0;
std::string csv_row(const RunDescription& d, int pass, std::uint32_t pass_ms, const PassResult& r,
                    const PassValidity& v);
// A histogram as one field: its counts with a space between them.
std::string histogram_text(const std::vector<std::uint32_t>& counts);

using CountSpread = results::Spread;
using results::spread_of;
std::string spread_line(const CountSpread& s, std::size_t passes, bool json);

// One pass's count and whether it counts, as the closing line takes them.
struct CountedPass {
    std::uint32_t frames = 0;
    bool valid = true;
};
// The closing line of a run: the mean and spread of the valid passes' counts alone; empty when
// fewer than two passes are valid.
std::string closing_line(const std::vector<CountedPass>& passes, bool json);

using results::csv_field;
