// The first line of a file the scorer appends to, read before it writes anything. Paths are
// UTF-8, as every path inside the program, and opened through the host (the wide calls on
// Windows).
#pragma once

#include <string>

// The file's first line without its line end; false when there is none.
bool read_first_line(const std::string& path, std::string& line);
