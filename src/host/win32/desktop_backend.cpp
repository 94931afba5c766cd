// The Windows desktop: the Win32 backend.
#include <cstdio>
#include <string>
#include <utility>

#include "host/desktop.h"
#include "host/hooked_backend.h"
#include "host/win32/win32_backend.h"

#include "host/win32/windows_api.h"

namespace host {
namespace {

class DesktopWin32Backend : public HookedBackend<Win32Backend> {
  public:
    using HookedBackend::HookedBackend;
    // No folder: the single-instance guard is the program's named mutex itself, system-wide.
    std::string lock_folder() override { return {}; }
};

// The system's own version numbers (the compatibility layer would report an older one to a
// program without a manifest), and the Wine version when the program runs under Wine.
std::string windows_version() {
    struct VersionInfo {
        ULONG size;
        ULONG major;
        ULONG minor;
        ULONG build;
        ULONG platform;
        WCHAR service_pack[128];
    };
    using GetVersion = LONG(WINAPI*)(VersionInfo*);
    using WineVersion = const char*(__cdecl*)();
    VersionInfo v{};
    v.size = sizeof v;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return "Windows";
    auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    std::string name = "Windows";
    if (get != nullptr && get(&v) == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu", v.major, v.minor, v.build);
        name = text;
    }
    auto wine = reinterpret_cast<WineVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    if (wine != nullptr) name += std::string(" (Wine ") + wine() + ")";
    return name;
}

}  // namespace

DesktopStart create_desktop_backend(const DesktopOptions& options) {
    DesktopStart start;
    // A Windows session always has its display; there is nothing to fall back to.
    auto backend = std::make_unique<DesktopWin32Backend>(options.hooks);
    if (!backend->ok()) {
        start.error = "cannot open the display: " + backend->error();
        return start;
    }
    start.backend = std::move(backend);
    return start;
}

DesktopInfo desktop_info(Backend& backend, HWND window) {
    (void)backend;
    (void)window;
    return {windows_version(), "GDI", "SetDIBitsToDevice, 16-bit DIB"};
}

}  // namespace host
