// The Windows desktop: the Win32 backend.
#include <cstdio>
#include <string>
#include <utility>

#include "host/desktop.h"
#include "host/hooked_backend.h"
#include "host/system_info.h"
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
    (void)window;
    DesktopInfo info;
    info.platform = system_facts().os;
    info.driver = "GDI";
    info.present_path = "SetDIBitsToDevice, 32-bit DIB";
    // The converting thread is on always when on: Windows has no chooser.
    info.present_thread =
        backend.presents_in_background() ? PresentThreadUse::always : PresentThreadUse::off;
    info.screen = backend.screen_metrics();
    // The window manager that composes the desktop serves every frame, as an X server does.
    info.display_server = static_cast<Win32Backend&>(backend).display_server();
    return info;
}

ShownPixels read_shown_pixels(Backend& backend, HWND window) {
    ShownPixels shown;
    shown.method = "BitBlt";
    ::HWND native = static_cast<Win32Backend&>(backend).native_window(window);
    ::RECT client{};
    if (native == nullptr || !GetClientRect(native, &client)) {
        shown.error = "no such window";
        return shown;
    }
    shown.width = client.right - client.left;
    shown.height = client.bottom - client.top;
    if (shown.width <= 0 || shown.height <= 0) {
        shown.error = "the window has no client area";
        return shown;
    }
    GdiFlush();
    ::HDC window_dc = GetDC(native);
    if (window_dc == nullptr) {
        shown.error = "GetDC failed";
        return shown;
    }
    // Copied from the window's own DC into a 32-bit top-down DIB section: what the screen shows.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = shown.width;
    bmi.bmiHeader.biHeight = -shown.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ::HDC memory_dc = CreateCompatibleDC(window_dc);
    HBITMAP bitmap = memory_dc != nullptr
                         ? CreateDIBSection(memory_dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0)
                         : nullptr;
    if (bitmap == nullptr || bits == nullptr) {
        shown.error = "cannot make a bitmap to copy into";
    } else {
        HGDIOBJ old = SelectObject(memory_dc, bitmap);
        if (!BitBlt(memory_dc, 0, 0, shown.width, shown.height, window_dc, 0, 0, SRCCOPY)) {
            shown.error = "BitBlt failed";
        } else {
            GdiFlush();
            const auto* p = static_cast<const std::uint32_t*>(bits);
            shown.argb.assign(p, p + static_cast<std::size_t>(shown.width) * shown.height);
            for (std::uint32_t& px : shown.argb) px |= 0xFF000000u;
        }
        SelectObject(memory_dc, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory_dc != nullptr) DeleteDC(memory_dc);
    ReleaseDC(native, window_dc);
    return shown;
}

}  // namespace host
