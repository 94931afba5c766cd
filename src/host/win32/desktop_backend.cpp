// The Windows desktop: the Win32 backend.
#include <cstdio>
#include <string>
#include <utility>

#include "host/desktop.h"
#include "host/win32/win32_backend.h"

#include "host/win32/windows_api.h"

namespace host {
namespace {

class HookedWin32Backend : public Win32Backend {
  public:
    explicit HookedWin32Backend(DesktopHooks hooks) : hooks_(std::move(hooks)) {}
    void note(const std::string& what, const std::string& detail) override {
        if (hooks_.note) hooks_.note(what, detail);
    }
    int show_dialog(HWND owner, const DialogRequest& request) override {
        if (hooks_.dialog) return hooks_.dialog(request);
        return Win32Backend::show_dialog(owner, request);
    }

  private:
    DesktopHooks hooks_;
};

// The system's own version numbers (the compatibility layer would report an older one to a
// program without a manifest).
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
    VersionInfo v{};
    v.size = sizeof v;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll != nullptr ? reinterpret_cast<GetVersion>(reinterpret_cast<void*>(
                                      GetProcAddress(ntdll, "RtlGetVersion")))
                                : nullptr;
    if (get == nullptr || get(&v) != 0) return "Windows";
    char text[64];
    std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu", v.major, v.minor, v.build);
    return text;
}

}  // namespace

DesktopStart create_desktop_backend(const DesktopOptions& options) {
    DesktopStart start;
    // A Windows session always has its display; there is nothing to fall back to.
    auto backend = std::make_unique<HookedWin32Backend>(options.hooks);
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
