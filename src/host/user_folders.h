// The user's own folders, for files the program folder cannot take (an installed copy's folder
// is not the user's to write).
#pragma once

#include <string>

namespace host {

// What joins a folder and a name in the paths the file calls take.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The user's pictures folder, without a trailing separator,, or empty when there is none. Linux:
// XDG_PICTURES_DIR of user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures when
// it exists. Windows: the Pictures known folder.
std::string pictures_folder();
// The user's home folder ($HOME; the profile folder on Windows), or empty.
std::string home_folder();
// The folder the results history keeps its files in, without a trailing separator, or empty
// when the user has no data folder: $XDG_DATA_HOME/teskarn-bench/results, else
// ~/.local/share/teskarn-bench/results; on Windows %LOCALAPPDATA%\TESKARN Bench\results.
// Not made here: the first result makes it.
std::string results_folder();

// XDG_PICTURES_DIR as set by the text of a user-dirs.dirs file, with a leading $HOME replaced
// by `home`; empty when the text does not set it to an absolute path. The last line that sets
// it counts, as when a shell reads the file.
std::string xdg_pictures_dir(const std::string& user_dirs_text, const std::string& home);

}  // namespace host
