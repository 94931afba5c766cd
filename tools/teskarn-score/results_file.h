// Reading back the CSV that --results-file writes: the frame count of every pass in it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ResultsFile {
    std::vector<std::uint32_t> frames;  // one per valid pass, in file order
    std::uint32_t pass_ms = 0;          // the length of every pass in the file
    std::size_t invalid_passes = 0;     // passes that did not count, left out of `frames`
    // Every pass's count in file order, with whether it counted.
    std::vector<std::pair<std::uint32_t, bool>> passes;
    // Each recorded fact of the description (by CSV column) with its values in the order they
    // first appear; a file of 1.0.0 has only those it had columns for.
    std::vector<std::pair<std::string, std::vector<std::string>>> description;
    // The frame-time histograms of the valid passes that recorded one (kFrameHistogramBins
    // counts each).
    std::vector<std::vector<std::uint32_t>> histograms;
    // Per pass, in file order: whether other programs were busy during it (false where the file
    // does not say).
    std::vector<bool> busy;
};

// How many of the valid passes of `file` were busy.
std::size_t busy_valid_passes(const ResultsFile& file);

// The description's values in `file` for `key`; null when the file has no such column.
const std::vector<std::string>* description_values(const ResultsFile& file, const std::string& key);

// Parses `text`, the contents of a results file called `name`: the CSV of --results-file, or the
// JSON lines of --json (one object a line; the description and the closing line are passed
// over). On anything that is not a
// results file returns false with one line in `error` naming the file and, where there is one,
// the row (the header is row 1).
bool parse_results_text(const std::string& text, const std::string& name, ResultsFile& out,
                        std::string& error);

// Reads and parses the results file at `path`; false with one line in `error` as above.
bool read_results_file(const std::string& path, ResultsFile& out, std::string& error);
