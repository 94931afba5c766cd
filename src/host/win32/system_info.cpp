#include "host/system_info.h"

#include <windows.h>

#include <cstdio>

#include "host/win32/display_server.h"
#include "host/win32/unix_files.h"
#include "host/win32/wide_text.h"

namespace host {

std::string executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            // A program started by its long form keeps it; the program folder is a plain path.
            if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return wide_to_utf8(L"\\\\" + path.substr(8));
            if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
            return wide_to_utf8(path);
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

namespace {

std::uint64_t ns_of(const FILETIME& t) {
    // FILETIME counts 100 ns.
    return ((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

struct OsVersion {
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    ULONG platform;
    WCHAR service_pack[128];
};

}  // namespace

SystemFacts system_facts() {
    SystemFacts f;
    // The system's own numbers: the compatibility layer reports an older version to a program
    // without a manifest through the usual call.
    using GetVersion = LONG(WINAPI*)(OsVersion*);
    using WineVersion = const char*(__cdecl*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    OsVersion v{};
    v.size = sizeof v;
    auto get = ntdll == nullptr ? nullptr
                                : reinterpret_cast<GetVersion>(reinterpret_cast<void*>(
                                      GetProcAddress(ntdll, "RtlGetVersion")));
    char text[96];
    if (get != nullptr && get(&v) == 0) {
        std::snprintf(text, sizeof text, "%lu.%lu.%lu", v.major, v.minor, v.build);
        f.os = std::string("Windows ") + text;
        f.kernel = std::string("Windows NT ") + text;
    } else {
        f.os = "Windows";
        f.kernel = "unknown";
    }
    auto wine = ntdll == nullptr ? nullptr
                                 : reinterpret_cast<WineVersion>(reinterpret_cast<void*>(
                                       GetProcAddress(ntdll, "wine_get_version")));
    if (wine != nullptr) f.os += std::string(" (Wine ") + wine() + ")";
    f.cpu = cpu_model();
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    f.logical_processors = si.dwNumberOfProcessors;
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (GlobalMemoryStatusEx(&m)) f.memory_bytes = m.ullTotalPhys;
    return f;
}

std::int64_t socket_peer_pid(int) {
    return 0;  // the display is no socket of ours here: see find_display_servers
}

namespace {

// Linux counts a process's time in ticks of 1/100 s on every machine the layer runs on (the
// kernel's fixed USER_HZ).
constexpr std::uint64_t kLinuxTickNs = 10'000'000;

// A process's user and kernel time, false when it cannot be read.
bool process_ns(std::int64_t pid, bool linux_process, std::uint64_t& ns) {
    if (linux_process) {
        std::uint64_t ticks = 0;
        if (!parse_process_stat(unix_file_text("/proc/" + std::to_string(pid) + "/stat"), ticks))
            return false;
        ns = ticks * kLinuxTickNs;
        return true;
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    FILETIME created, ended, kernel, user;
    const bool ok = GetProcessTimes(process, &created, &ended, &kernel, &user) != 0;
    CloseHandle(process);
    if (ok) ns = ns_of(kernel) + ns_of(user);
    return ok;
}

}  // namespace

CpuTimes cpu_times() {
    CpuTimes t;
    FILETIME idle, kernel, user, created, ended, own_kernel, own_user;
    if (!GetSystemTimes(&idle, &kernel, &user) ||
        !GetProcessTimes(GetCurrentProcess(), &created, &ended, &own_kernel, &own_user))
        return t;
    // The system's kernel time includes its idle time.
    t.ok = true;
    t.total_ns = ns_of(kernel) + ns_of(user);
    t.busy_ns = t.total_ns - ns_of(idle);
    t.own_ns = ns_of(own_kernel) + ns_of(own_user);
    const std::vector<std::int64_t> servers = watched_display_servers();
    const bool linux_processes = !servers.empty() && under_compatibility_layer();
    t.server_known = !servers.empty();
    for (const std::int64_t server : servers) {
        std::uint64_t ns = 0;
        t.server_known = t.server_known && process_ns(server, linux_processes, ns);
        t.server_ns += ns;
    }
    if (!t.server_known) t.server_ns = 0;
    return t;
}

}  // namespace host
