// The results history: one result file per run in a folder, read back, listed newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "pass_checks.h"
#include "run_description.h"
#include "score_pass.h"
#include "score_report.h"

// The result of one run of the scorer, as the history keeps it.
ResultPass result_pass(const PassResult& r, const PassValidity& v);
ResultRecord run_record(const RunDescription& d, std::uint32_t pass_ms, const std::string& label,
                        const std::string& date, std::vector<ResultPass> passes);

// Parses the text of a result file called `name`; false with one line in `error` when it is
// damaged, not a result or of a newer format.
bool parse_result_record(const std::string& text, const std::string& name, ResultRecord& r,
                         std::string& error);

// An ISO 8601 date with its offset ("2026-12-14T05:30:00+01:00", or "Z") as seconds since
// 1970 UTC; false for anything else.
bool iso_date_seconds(const std::string& date, long long& seconds);

struct HistoryRun {
    std::string path;  // the file
    std::string name;  // its name in the folder
    ResultRecord record;
    long long utc_seconds = 0;
};

// What the runs' valid passes give: their counts' spread, how many were valid and busy.
struct RunFigures {
    std::vector<std::uint32_t> valid_counts;
    CountSpread spread;
    std::size_t passes = 0;
    std::size_t busy = 0;
};
RunFigures run_figures(const ResultRecord& r);

// Every result file in `folder`, newest first (by date; files of one second by name). A file
// that is not a result is left alone and named in `skipped`, one line each. False with `error`
// when the folder cannot be read; a folder that is not there yet is an empty history.
bool read_history(const std::string& folder, std::vector<HistoryRun>& runs,
                  std::vector<std::string>& skipped, std::string& error);

// The listing of --history: a header and one line per run, as given.
std::vector<std::string> history_lines(const std::vector<HistoryRun>& runs);
