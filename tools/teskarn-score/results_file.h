// Reading back the CSV that --results-file writes: the frame count of every pass in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResultsFile {
    std::vector<std::uint32_t> frames;  // one per row, in file order
    std::uint32_t pass_ms = 0;          // the length of every pass in the file
};

// Parses `text`, the contents of a results file called `name`. On anything that is not a
// results file returns false with one line in `error` naming the file and, where there is one,
// the row (the header is row 1).
bool parse_results_text(const std::string& text, const std::string& name, ResultsFile& out,
                        std::string& error);

// Reads and parses the results file at `path`; false with one line in `error` as above.
bool read_results_file(const std::string& path, ResultsFile& out, std::string& error);
