// The program folder (the executable's folder, ending with its separator) and the paths of
// data files inside it. The working directory is never used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_io.h"

// The longest path, terminator included, the system opens (host::kLongestPath, in the units of
// host::path_length). The program folder is kept whole at any length; a data path that would not
// fit is never cut to a shorter one (see make_data_path).
inline constexpr std::size_t kMaxPath = host::kLongestPath;

// The folder of a path from the system (UTF-8), ending with its separator ('/', and '\\' on
// Windows); empty when it has none.
std::string folder_of(const std::string& path);
// True when `folder` ends with a separator of the system's paths.
bool ends_with_separator(const std::string& folder);
// Sets the program folder from an executable path of any length; returns the folder length.
int set_program_folder(const char* executable_path);
const char* program_folder();
// The program folder followed by `name`, in a shared buffer that the next call overwrites.
// The path is always whole; data_path_fits says whether the system can open it.
const char* make_data_path(const char* name);
// True when a path made by make_data_path is short enough to be opened.
bool data_path_fits(const char* path);
// A path as a message carries it: messages are Shift-JIS, paths UTF-8, which goes into the message
// as a span of its own (host::utf8_span) so that the box shows the path's own characters. Every
// message that names a path takes it through here.
std::string path_for_message(std::string_view path);

// Where a file that the program writes for the user (the screenshot) may go, in the order to
// try: the program folder, as always; then, for an installed copy whose folder is not the
// user's to write, the user's pictures folder and the home folder. Each path is a folder with
// its separator followed by `name`; no folder comes twice.
std::vector<std::string> user_file_paths(const char* name);
