#include "data/paths.h"

#include <cstring>
#include <string>

#include "host/system_info.h"
#include "host/user_folders.h"

namespace {

// Whole at any length: a folder cut to a fixed size would name one of its ancestors, and the
// program would read its data from, and write its screenshot into, that other folder.
std::string g_program_folder;
std::string g_data_path;

// True when byte k of the string is the trail byte of a double-byte character.
bool is_trail_byte(const char* s, int k, LeadByteTest is_lead) {
    int i = 0;
    while (i < k) {
        if (is_lead(static_cast<unsigned char>(s[i])) && s[i + 1] != '\0') {
            if (i + 1 == k) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

bool in_ansi_code_page() {
    return host::path_encoding() == host::PathEncoding::ansi_code_page;
}

}  // namespace

int cut_after_last_separator(char* path, LeadByteTest is_lead) {
    int k = static_cast<int>(std::strlen(path)) - 1;
    if (k < 1) {
        if (k >= 0) path[k] = '\0';
        return k < 0 ? 0 : k;
    }
    while (k >= 1) {
        if (is_trail_byte(path, k, is_lead)) --k;
        if (k >= 1 && (path[k - 1] == '\\' || path[k - 1] == '/') &&
            !is_trail_byte(path, k - 1, is_lead))
            break;
        --k;
    }
    if (k < 0) k = 0;
    path[k] = '\0';
    return k;
}

int find_program_folder(char* path) {
    return cut_after_last_separator(path, host::is_path_lead_byte);
}

std::string folder_of(const std::string& path) {
    std::string folder = path;
    if (in_ansi_code_page()) {
        find_program_folder(folder.data());
        return folder.c_str();
    }
    // UTF-8 paths, where '/' never occurs inside a character and '\\' is a letter of a name.
    const std::size_t last = folder.rfind('/');
    return last == std::string::npos ? std::string() : folder.substr(0, last + 1);
}

bool ends_with_separator(const std::string& folder) {
    if (folder.empty()) return false;
    const char last = folder.back();
    if (!in_ansi_code_page()) return last == '/';
    return (last == '\\' || last == '/') &&
           !is_trail_byte(folder.c_str(), static_cast<int>(folder.size()) - 1,
                          host::is_path_lead_byte);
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
    return std::strlen(path) < kMaxPath;
}

std::string path_for_message(std::string_view path) {
    // Paths are in the system's encoding (UTF-8, or the ANSI code page), messages in Shift-JIS.
    return host::path_to_sjis(std::string(path));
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
