#include "host/win32/display_server.h"

#include <cstdlib>

#include "host/system_info.h"
#include "host/win32/unix_files.h"
#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

#include <tlhelp32.h>

namespace host {
namespace {

constexpr wchar_t kWindowManager[] = L"dwm.exe";
// The layer's server is named so (with 64 after it for the 64-bit one).
constexpr char kLayerServer[] = "wineserver";
constexpr char kNone[] = "none";
constexpr char kUnknown[] = "unknown";

DisplayServers window_manager() {
    DisplayServers found;
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) {
        found.why_not = "the system does not say which session this program runs in";
        found.name = kUnknown;
        return found;
    }
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        found.why_not = "the system's process list cannot be read";
        found.name = kUnknown;
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found.pids.empty();
         more = Process32NextW(snapshot, &entry)) {
        DWORD its_session = 0;
        // One window manager runs per session: ours is the one that draws our windows.
        if (_wcsicmp(entry.szExeFile, kWindowManager) == 0 &&
            ProcessIdToSessionId(entry.th32ProcessID, &its_session) && its_session == session) {
            found.pids.push_back(entry.th32ProcessID);
            found.name = window_manager_name(wide_to_utf8(entry.szExeFile));
        }
    }
    CloseHandle(snapshot);
    if (found.pids.empty()) {
        found.why_not = "no desktop window manager runs in this session";
        found.name = kNone;
    }
    return found;
}

// The layer opens every file in its server process: /proc/self opened through it is the
// server's own entry, whichever of the machine's servers serves this program.
std::int64_t layer_server() {
    const std::string stat = unix_file_text("/proc/self/stat");
    const std::size_t open = stat.find(" (");
    if (open == std::string::npos ||
        stat.compare(open + 2, sizeof kLayerServer - 1, kLayerServer) != 0)
        return 0;
    return std::strtoll(stat.c_str(), nullptr, 10);
}

std::int64_t x_server() {
    char name[256];
    const DWORD n = GetEnvironmentVariableA("DISPLAY", name, sizeof name);
    if (n == 0 || n >= sizeof name) return 0;
    const int display = local_x_display(name);
    if (display < 0) return 0;
    // An X server writes its process number into its display's lock file.
    return x_lock_pid(unix_file_text("/tmp/.X" + std::to_string(display) + "-lock"));
}

}  // namespace

bool under_compatibility_layer() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::int64_t x_lock_pid(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text[start] < '0' || text[start] > '9') return 0;
    const long long pid = std::strtoll(text.c_str() + start, nullptr, 10);
    return pid > 0 ? pid : 0;
}

int local_x_display(const std::string& name) {
    std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return -1;
    const std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix") return -1;
    const std::size_t digits = name.find_first_not_of("0123456789", colon + 1);
    const std::size_t end = digits == std::string::npos ? name.size() : digits;
    if (end == colon + 1 || (end < name.size() && name[end] != '.')) return -1;
    return std::atoi(name.c_str() + colon + 1);
}

std::string window_manager_name(const std::string& exe) {
    return exe + " (desktop window manager)";
}

std::string layer_servers_name(bool server, bool x) {
    if (server && x) return std::string(kLayerServer) + " and the X server";
    if (server) return kLayerServer;
    return x ? "the X server" : kUnknown;
}

DisplayServers find_display_servers() {
    if (!under_compatibility_layer()) return window_manager();
    DisplayServers found;
    const std::int64_t server = layer_server();
    const std::int64_t x = x_server();
    found.name = layer_servers_name(server > 0, x > 0);
    // Both or neither: half of the display's work left among others' is no better than all.
    if (server > 0 && x > 0) {
        found.pids = {server, x};
        return found;
    }
    found.why_not = server == 0 ? "the compatibility layer's server cannot be told"
                                : "the X server cannot be told (no local display with a lock file)";
    return found;
}

}  // namespace host
