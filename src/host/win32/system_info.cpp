#include "host/system_info.h"

#include <windows.h>

#include <cstdio>
#include "host/sjis.h"
#include "host/win32/wide_text.h"

namespace host {

PathEncoding path_encoding() {
    return PathEncoding::ansi_code_page;
}

bool is_path_lead_byte(unsigned char c) {
    return IsDBCSLeadByte(c) != 0;
}

std::string path_to_utf8(const std::string& path) {
    if (path.empty()) return {};
    const int length = static_cast<int>(path.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), units);
    return wide_to_utf8(wide);
}

std::string utf8_to_path(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    // A system whose code page is UTF-8 itself takes neither the flag nor the stand-in.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* stand_in = utf8 ? nullptr : "?";
    const int bytes =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), units, nullptr, 0, stand_in, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), units, out.data(), bytes, stand_in, nullptr);
    return out;
}

std::string path_to_sjis(const std::string& path) {
    return utf8_to_cp932(path_to_utf8(path));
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
    return t;
}

}  // namespace host
