// The CSV file of --results-file, appended to pass by pass.
#pragma once

#include <cstdio>
#include <string>

#include "score_report.h"

// What a results file whose first row is `header` holds, when that is not the form this version
// writes ("results of teskarn-score 1.0.0 (17 columns)"); empty when it is.
std::string foreign_results_form(const std::string& header);

// Whether the results file at `path` can take this version's rows, checked before anything is
// measured: it is missing or empty (and can be made), or holds rows of this very form. False
// with one line in `error` naming the file and what it holds.
bool check_results_file(const std::string& path, std::string& error);

// Whether a page can be written at `path` (through its temporary file beside it); false with one
// line in `error`.
bool check_report_path(const std::string& path, std::string& error);

// Writes `text` to `path` through a temporary file beside it, so that a failed write leaves no
// half page; false with one line in `error`.
bool write_report_file(const std::string& path, const std::string& text, std::string& error);

class ResultsOutput {
  public:
    ResultsOutput() = default;
    ResultsOutput(const ResultsOutput&) = delete;
    ResultsOutput& operator=(const ResultsOutput&) = delete;
    ~ResultsOutput();

    // Opens `path` for appending, before the first pass, so that a file that cannot be written
    // is refused before anything is measured; an empty path writes nothing. False with one line
    // in `error`.
    bool open(const std::string& path, std::string& error);
    // Appends one pass's row, after the header when the file was new; false with one line in
    // `error` when it cannot be written.
    bool write_row(const std::string& row, std::string& error);

  private:
    std::FILE* file_ = nullptr;
    bool needs_header_ = false;
    std::string path_;
};
