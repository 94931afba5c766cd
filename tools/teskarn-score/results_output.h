// The CSV file of --results-file, appended to pass by pass.
#pragma once

#include <cstdio>
#include <string>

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
