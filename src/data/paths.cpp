#include "data/paths.h"

#include <string>

#include "host/sjis.h"
#include "host/user_folders.h"

namespace {

// Whole at any length: a folder cut to a fixed size would name one of its ancestors, and the
// program would read its data from, and write its screenshot into, that other folder.
std::string g_program_folder;
std::string g_data_path;

bool is_separator(char c) {
    return c == '/' || (host::kPathSeparator == '\\' && c == '\\');
}

}  // namespace

std::string folder_of(const std::string& path) {
    // Paths are UTF-8, where no byte of a character is a separator: the cut is right whatever
    // the system's code page.
    std::size_t end = path.size();
    while (end > 0 && !is_separator(path[end - 1])) --end;
    return path.substr(0, end);
}

bool ends_with_separator(const std::string& folder) {
    return !folder.empty() && is_separator(folder.back());
}

int set_program_folder(const char* executable_path) {
    g_program_folder = folder_of(executable_path);
    return static_cast<int>(g_program_folder.size());
}

const char* program_folder() {
    return g_program_folder.c_str();
}

const char* make_data_path(const char* name) {
    g_data_path = g_program_folder;
    g_data_path += name;
    return g_data_path.c_str();
}

bool data_path_fits(const char* path) {
    return host::path_length(path) < kMaxPath;
}

std::string path_for_message(std::string_view path) {
    return host::utf8_span(path);
}

std::vector<std::string> user_file_paths(const char* name) {
    std::vector<std::string> folders = {g_program_folder};
    for (const std::string& user : {host::pictures_folder(), host::home_folder()}) {
        if (user.empty()) continue;
        std::string folder = user;
        if (!ends_with_separator(folder)) folder += host::kPathSeparator;
        bool known = false;
        for (const std::string& f : folders) known = known || f == folder;
        if (!known) folders.push_back(folder);
    }
    std::vector<std::string> paths;
    for (const std::string& folder : folders) paths.push_back(folder + name);
    return paths;
}
