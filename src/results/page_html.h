// What every results page shares: the head with its style, the end, escaping, how words and
// dates are set in cells, the description as a table, and a run's frame times summed. The pages
// are self-contained: charts inline SVG, no script, nothing fetched, so that a page opens
// anywhere and is passed on as one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/run.h"

namespace results {

// One line of a description as a table shows it, in order. A table starts a new section headed
// `group` wherever a row's group differs from the row's before it (an empty group: no heading);
// an empty value is shown as a dash.
struct DescriptionRow {
    std::string group;
    std::string label;
    std::string value;
    bool operator==(const DescriptionRow&) const = default;
};
using Description = std::vector<DescriptionRow>;

// `text` with the characters that mean something in HTML replaced by their references.
std::string html_escape(const std::string& text);

// A word of more characters than this may break (every kWordPiece characters: a digest); a shorter
// one, and every date, stays whole on its line.
inline constexpr std::size_t kLongestWord = 32;
inline constexpr std::size_t kWordPiece = 16;
// `text` escaped, lines breaking only at its spaces, but inside a word longer than kLongestWord.
std::string words_html(const std::string& text);
// A date in a table: never broken across lines.
std::string date_cell(const std::string& date);

// The page's start up to its heading, the title escaped, and its end.
std::string page_start(const std::string& title);
std::string page_end();

// A run's recorded facts as rows, in the groups' order (facts of no known group last); a fact
// of several values shows them all, joined by " / ".
Description run_description_rows(const Run& run);
// The description as one table with a heading row per group.
std::string description_table(const Description& rows);

// A frame-time distribution as a results file keeps it: counts between ascending bin edges in
// ms (edges_ms.size() == counts.size() + 1).
struct FrameHistogram {
    std::vector<double> edges_ms;
    std::vector<std::uint64_t> counts;
};
// The frame times of the passes of `run` that count, summed into one histogram over the run's
// bin edges, its last bin drawn up to `top_ms`; empty when the run holds none.
FrameHistogram run_frame_times(const Run& run, double top_ms);
// The upper edge of the bin in which 99.9 % of the frames of `h` are reached.
double edge_of_999(const FrameHistogram& h);

}  // namespace results
