#include "host/user_folders.h"

#include "host/win32/windows_api.h"

// The shell's folders, after the window system's own headers.
#include <shlobj.h>

namespace host {
namespace {

// A shell folder in the ANSI code page, as the file calls take it; empty when the shell has no
// such folder, or when its name has a character that the code page cannot hold (the file calls
// would then name some other folder).
std::string shell_folder(int csidl) {
    wchar_t wide[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, wide) != S_OK) return {};
    const int units = lstrlenW(wide);
    if (units == 0) return {};
    BOOL lossy = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return {};
    std::string path(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, units, path.data(), bytes, nullptr,
                            &lossy) != bytes ||
        lossy)
        return {};
    return path;
}

}  // namespace

std::string pictures_folder() {
    return shell_folder(CSIDL_MYPICTURES);
}

std::string results_folder() {
    const std::string local = shell_folder(CSIDL_LOCAL_APPDATA);
    return local.empty() ? std::string() : local + "\\TESKARN Bench\\results";
}

std::string home_folder() {
    return shell_folder(CSIDL_PROFILE);
}

}  // namespace host
