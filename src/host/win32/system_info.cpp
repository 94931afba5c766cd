#include "host/system_info.h"

#include <windows.h>

namespace host {

PathEncoding path_encoding() {
    return PathEncoding::ansi_code_page;
}

std::string executable_path() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);  // cut: try a larger buffer
    }
}

std::string cpu_model() {
    char name[256];
    DWORD size = sizeof name;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     "ProcessorNameString", RRF_RT_REG_SZ, nullptr, name, &size) != ERROR_SUCCESS)
        return "unknown";
    std::string model(name);
    const std::size_t start = model.find_first_not_of(' ');
    return start == std::string::npos ? "unknown" : model.substr(start);
}

}  // namespace host
