/*
 * Lists, creates and identifies on Windows. list_files gathers the plain file names in a folder
 * with a find loop. make_folders creates each missing parent of a backslash path in turn.
 * system_machine_id reads MachineGuid from the registry and returns empty when it cannot.
 */
#include "host/folders.h"

#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

namespace host {
namespace {

constexpr const char* kCryptographyKey = "SOFTWARE\\Microsoft\\Cryptography";

bool is_folder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide_path(path.c_str()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string error_text(const std::string& what, DWORD code) {
    return what + " (error " + std::to_string(code) + ")";
}

}  // namespace

bool list_files(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    names.clear();
    WIN32_FIND_DATAW found{};
    // The \* pattern matches every entry, and the attribute test below drops folders, including .
    // and ...
    const HANDLE search = FindFirstFileW(wide_path((folder + "\\*").c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;  // an empty drive root
        error = error_text("cannot read the folder " + folder, code);
        return false;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(wide_to_utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

bool make_folders(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "no folder given";
        return false;
    }
    // Each parent in turn, past a drive ("C:\") or a share ("\\server\share\").
    std::size_t at = folder.rfind("\\\\", 0) == 0 ? folder.find('\\', folder.find('\\', 2) + 1)
                                                  : folder.find('\\', 3);
    for (;; at = folder.find('\\', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && !is_folder(part) &&
            !CreateDirectoryW(wide_path(part.c_str()).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            error = error_text("cannot make the folder " + part, GetLastError());
            return false;
        }
        if (at == std::string::npos) break;
    }
    // Catches a path whose last part already exists as a file, which the create step let through
    // as already existing.
    if (!is_folder(folder)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

std::string system_machine_id() {
    // The 64-bit view: a 32-bit process would otherwise read the redirected key, which has none.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCryptographyKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &key) != ERROR_SUCCESS)
        return {};
    char value[128] = {};
    // One byte is held back so the value stays null-terminated even when the stored string has no
    // terminator.
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    const LONG status =
        RegQueryValueExA(key, "MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    return value;
}

}  // namespace host
