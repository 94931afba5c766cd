// The parts both HTML pages share: the head with its style, the end, and the description tables.
#pragma once

#include <string>

#include "html_report.h"

std::string page_start(const std::string& title);
std::string page_end();
// "12.35" for `value` with `decimals` decimals.
std::string fixed_text(double value, int decimals);
// The run's description as one table with a heading row per group.
std::string description_table(const Description& rows);
// Two descriptions side by side: A's rows in order, then those only B has; a row whose values
// differ, or that one side lacks, is marked.
std::string description_pair_table(const Description& a, const Description& b,
                                   const std::string& name_a, const std::string& name_b);
