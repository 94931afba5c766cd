// The Windows desktop: the Win32 backend.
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
    // No folder: the single-instance guard is the program's named mutex itself, system-wide.
    std::string lock_folder() override { return {}; }

  private:
    DesktopHooks hooks_;
};

// "Win32", and the Wine version when the program runs under Wine (it says so through ntdll).
std::string platform_name() {
    std::string name = "Win32";
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll != nullptr) {
        using WineVersion = const char*(__cdecl*)();
        auto version = reinterpret_cast<WineVersion>(
            reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
        if (version != nullptr) name += std::string(" (Wine ") + version() + ")";
    }
    return name;
}

}  // namespace

DesktopStart create_desktop_backend(const DesktopOptions& options) {
    DesktopStart start;
    // Windows always has its desktop; there is no invisible one to fall back to.
    auto backend = std::make_unique<HookedWin32Backend>(options.hooks);
    if (!backend->ok()) {
        start.error = "cannot open a window: " + backend->error();
        return start;
    }
    start.backend = std::move(backend);
    return start;
}

DesktopInfo desktop_info(Backend& backend, HWND window) {
    (void)backend;
    (void)window;
    return {platform_name(), "GDI", "SetDIBitsToDevice, 16-bit DIB"};
}

}  // namespace host
