#include "data/paths.h"

#include <cstring>
#include <string>

#include "host/sjis.h"
#include "host/system_info.h"
#include "host/user_folders.h"

namespace {

// Whole at any length: a folder cut to a fixed size would name one of its ancestors, and the
// program would read its data from, and write its screenshot into, that other folder.
std::string g_program_folder;
std::string g_data_path;

// True when byte k of the string is the trail byte of a double-byte character.
bool is_trail_byte(const char* s, int k) {
    int i = 0;
    while (i < k) {
        if (host::is_lead_byte(static_cast<unsigned char>(s[i])) && s[i + 1] != '\0') {
            if (i + 1 == k) return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace

int find_program_folder(char* path) {
    int k = static_cast<int>(std::strlen(path)) - 1;
    if (k < 1) {
        if (k >= 0) path[k] = '\0';
        return k < 0 ? 0 : k;
    }
    while (k >= 1) {
        if (is_trail_byte(path, k)) --k;
        if (k >= 1 && (path[k - 1] == '\\' || path[k - 1] == '/') && !is_trail_byte(path, k - 1))
            break;
        --k;
    }
    if (k < 0) k = 0;
    path[k] = '\0';
    return k;
}

int set_program_folder(const char* executable_path) {
    std::string path = executable_path;
    if (host::path_encoding() == host::PathEncoding::ansi_code_page) {
        find_program_folder(path.data());
        g_program_folder = path.c_str();
    } else {
        // UTF-8 paths, where '/' never occurs inside a character; the Shift-JIS-aware cut would
        // take the last byte of a character such as "ド" (E3 83 89) for a lead byte and swallow
        // the separator after it.
        const std::size_t last = path.rfind('/');
        g_program_folder = last == std::string::npos ? std::string() : path.substr(0, last + 1);
    }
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
    // The ANSI code page is the one the messages are written in.
    if (host::path_encoding() == host::PathEncoding::ansi_code_page) return std::string(path);
    return host::utf8_to_cp932(path);
}

std::vector<std::string> user_file_paths(const char* name) {
    std::vector<std::string> folders = {g_program_folder};
    for (const std::string& user : {host::pictures_folder(), host::home_folder()}) {
        if (user.empty()) continue;
        std::string folder = user;
        // A Shift-JIS trail byte may look like the backslash and is no separator.
        const int last = static_cast<int>(folder.size()) - 1;
        if (folder.back() != host::kPathSeparator ||
            (host::path_encoding() == host::PathEncoding::ansi_code_page &&
             is_trail_byte(folder.c_str(), last)))
            folder += host::kPathSeparator;
        bool known = false;
        for (const std::string& f : folders) known = known || f == folder;
        if (!known) folders.push_back(folder);
    }
    std::vector<std::string> paths;
    for (const std::string& folder : folders) paths.push_back(folder + name);
    return paths;
}
