/*
 * Works out per-user folders from the environment. The home folder comes from HOME. The results
 * folder goes under XDG_DATA_HOME, or else ~/.local/share. The pictures folder comes from the
 * desktop's user-dirs.dirs file, or else from an existing ~/Pictures. An environment value that is
 * not an absolute path is treated as unset.
 */
#include "host/user_folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// An environment variable that names an absolute path; empty otherwise.
std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string home_folder() {
    return absolute_env("HOME");
}

std::string results_folder() {
    std::string data = absolute_env("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = home_folder();
        // Without XDG_DATA_HOME or HOME there is no answer, so an empty string is returned.
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    // For example, HOME=/home/u with no XDG_DATA_HOME gives
    // /home/u/.local/share/teskarn-bench/results.
    return data + "/teskarn-bench/results";
}

std::string pictures_folder() {
    const std::string home = home_folder();
    // Where the desktop keeps its user-dirs.dirs; a relative XDG_CONFIG_HOME does not count.
    std::string config = absolute_env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            const std::string set = xdg_pictures_dir(text.str(), home);
            if (!set.empty()) return set;
        }
    }
    // The fallback is used only when ~/Pictures exists as a folder; otherwise the result is empty.
    if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
    return {};
}

}  // namespace host
