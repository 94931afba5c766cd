// What the le7tool subcommands share: a host backend without windows, whole-file reads and
// writes, and one-line errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Installs a backend whose dialogs are answered OK and written on stderr as UTF-8 lines.
void install_tool_backend();

// Paths as the command line gives them (host::Utf8Arguments) and the messages name them are UTF-8.
// A std::filesystem::path is made from them as UTF-8, never from the narrow string, which the
// Windows run-time would read in the ANSI code page.
std::filesystem::path local_path(const std::string& system_text);
std::string system_text(const std::filesystem::path& path);

bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
               std::string* error);
bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                std::string* error);

// Prints "le7tool COMMAND: TEXT" on stderr and returns 1.
int fail(const char* command, const std::string& text);
// True when argv holds -h or --help (then the usage is printed on stdout).
bool wants_help(int argc, char** argv, const char* usage);
