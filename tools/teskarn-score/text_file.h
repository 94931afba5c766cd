// Whole files the scorer reads: results files, result files of the history. Paths are UTF-8, as
// every path inside the program, and opened through the host (the wide calls on Windows).
#pragma once

#include <string>

// The bytes of the file at `path`; false, with errno set, when it cannot be opened or read.
bool read_text_file(const std::string& path, std::string& text);

// The file's first line without its line end; false when there is none.
bool read_first_line(const std::string& path, std::string& line);
