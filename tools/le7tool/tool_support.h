// What the le7tool subcommands share: a host backend without windows, whole-file reads and
// writes, and one-line errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Installs a backend whose dialogs are answered OK and written on stderr as UTF-8 lines.
void install_tool_backend();

bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error);
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                std::string* error);

// Prints "le7tool COMMAND: TEXT" on stderr and returns 1.
int fail(const char* command, const std::string& text);
// True when argv holds -h or --help (then the usage is printed on stdout).
bool wants_help(int argc, char** argv, const char* usage);
