// The history as --history lists it: a header and one line per run, in columns that line up
// whatever the labels hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "results/figures.h"
#include "results/history.h"

namespace results {

// The listing's lines, one per run as given, under a header.
std::vector<std::string> history_lines(const std::vector<HistoryRun>& runs);

// How many columns `text` (UTF-8) takes on a terminal: wide East Asian characters two, marks
// that combine with the one before none, anything else (a byte that is not UTF-8 too) one.
std::size_t display_width(const std::string& text);

// `text` on one line: line breaks and other control characters written as escapes ("\n").
std::string one_line(const std::string& text);

// "6000 ms"
std::string pass_length_text(std::uint32_t pass_ms);
// How a run's validity reads: "2/3" valid of its passes, with those never checked named.
std::string valid_text(const Figures& f);
// How many counted passes were busy, "not checked" where nothing was.
std::string busy_text(const Figures& f);

}  // namespace results
