#include "data/paths.h"

#include <cstdio>
#include <cstring>

#include "host/sjis.h"

namespace {

char g_program_folder[kMaxPath] = "";
char g_data_path[kMaxPath * 2] = "";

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
    std::snprintf(g_program_folder, sizeof g_program_folder, "%s", executable_path);
    // Paths on this system are UTF-8, where '/' never occurs inside a character; the
    // Shift-JIS-aware cut would take the last byte of a character such as "ド" (E3 83 89) for a
    // lead byte and swallow the separator after it.
    char* last = std::strrchr(g_program_folder, '/');
    if (last == nullptr) {
        g_program_folder[0] = '\0';
        return 0;
    }
    last[1] = '\0';
    return static_cast<int>(last + 1 - g_program_folder);
}

const char* program_folder() {
    return g_program_folder;
}

const char* make_data_path(const char* name) {
    std::snprintf(g_data_path, sizeof g_data_path, "%s%s", g_program_folder, name);
    return g_data_path;
}
