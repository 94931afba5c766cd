#include "host/user_folders.h"

#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

// The shell's folders, after the window system's own headers.
#include <knownfolders.h>
#include <shlobj.h>

namespace host {
namespace {

// A known folder in UTF-8, as every path inside the program; empty when the shell has none. Any
// name works: the file calls take it back through UTF-16.
std::string known_folder(REFKNOWNFOLDERID id) {
    wchar_t* wide = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &wide)) && wide != nullptr)
        path = wide_to_utf8(wide);
    CoTaskMemFree(wide);
    return path;
}

}  // namespace

std::string pictures_folder() {
    return known_folder(FOLDERID_Pictures);
}

std::string results_folder() {
    const std::string local = known_folder(FOLDERID_LocalAppData);
    return local.empty() ? std::string() : local + "\\TESKARN Bench\\results";
}

std::string home_folder() {
    return known_folder(FOLDERID_Profile);
}

}  // namespace host
