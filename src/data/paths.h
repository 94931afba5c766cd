// The program folder (the executable's folder, ending with its separator) and the paths of
// data files inside it. The working directory is never used.
#pragma once

#include <cstddef>

inline constexpr std::size_t kMaxPath = 260;

// Cuts `path` in place after its last separator ('\\' or '/'), stepping over Shift-JIS trail
// bytes; returns the folder length. A path without a separator becomes empty.
int find_program_folder(char* path);
// Sets the program folder from an executable path; returns the folder length.
int set_program_folder(const char* executable_path);
const char* program_folder();
// The program folder followed by `name`, in a shared buffer that the next call overwrites.
const char* make_data_path(const char* name);
