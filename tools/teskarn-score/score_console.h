// Where teskarn-score's lines go. Every line the tool prints passes through here, so that how a
// platform's console takes them is decided in one place.
#pragma once

#include <string>

// One line on standard output.
void print_line(const std::string& line);
// Text of whole lines on standard output, as it is.
void print_text(const std::string& text);
// Whether standard output shows `text` as it is (a console whose code page or character set
// lacks its characters shows boxes or other letters).
bool output_shows(const std::string& text);
// One line on standard error, after "teskarn-score: ".
void print_error(const std::string& message);
// print_error, then the status of a run that failed.
int fail(const std::string& message);
// Hands what standard output holds to its reader (a pipe sees each pass as it ends).
void flush_output();

// Exit statuses.
inline constexpr int kStatusFailed = 1;
inline constexpr int kStatusCompareRefused = 2;
