// The Linux desktop: the SDL backend.
#include <cstdlib>
#include <utility>

#include "host/desktop.h"
#include "host/hooked_backend.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/x11_display.h"

namespace host {

// The offscreen driver is chosen through the environment before the backend is built, because SDL
// reads SDL_VIDEODRIVER when its video starts. A backend that fails to open is dropped: the result
// then has an error and no backend.
DesktopStart create_desktop_backend(const DesktopOptions& options) {
    DesktopStart start;
    if (options.offscreen_fallback && !SdlBackend::display_available()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        start.remark =
            "no display (DISPLAY and WAYLAND_DISPLAY are unset): measuring on SDL's offscreen "
            "video driver";
    }
    auto backend = std::make_unique<HookedBackend<SdlBackend>>(options.hooks);
    if (!backend->ok()) {
        start.error = "cannot open the display: " + backend->error();
        return start;
    }
    start.backend = std::move(backend);
    return start;
}

DesktopInfo desktop_info(Backend& backend, HWND window) {
    // The downcast is only valid when the backend is an SdlBackend, as the one
    // create_desktop_backend builds is.
    auto& sdl = static_cast<SdlBackend&>(backend);
    DesktopInfo info;
    info.platform = "SDL " + SdlBackend::library_version();
    info.driver = sdl.video_driver();
    info.present_path = sdl.presenter_name(window);
    // The measured pass converts on a second thread only into memory the window system shows.
    if (info.present_path == "window surface" || info.present_path == "X shared memory") {
        switch (sdl.present_thread()) {
            case SdlBackend::PresentThread::off:
                break;
            case SdlBackend::PresentThread::on:
                info.present_thread = PresentThreadUse::always;
                break;
            case SdlBackend::PresentThread::chosen:
                info.present_thread = PresentThreadUse::where_faster;
                break;
        }
    }
    const X11Facts x11 = x11_facts(sdl.native_window(window));
    info.display_server = x11.server;
    info.window_manager = x11.window_manager;
    info.screen = sdl.screen_metrics();
    return info;
}

ShownPixels read_shown_pixels(Backend& backend, HWND window) {
    auto& sdl = static_cast<SdlBackend&>(backend);
    ShownPixels shown;
    SDL_Window* native = sdl.native_window(window);
    if (native == nullptr) {
        shown.error = "no such window";
        return shown;
    }
    // Presenting is finished before the size and pixels are read, so the readback follows the last
    // present.
    sdl.finish_present();
    SDL_GetWindowSize(native, &shown.width, &shown.height);
    const std::string driver = sdl.video_driver();
    if (driver == "x11") {
        shown.method = "XGetImage";
        // On failure the buffer is cleared, so partial pixels never come with an error;
        // x11_read_window fills in the error.
        if (!x11_read_window(native, shown.width, shown.height, shown.argb, shown.error))
            shown.argb.clear();
    } else if (driver == "offscreen" || driver == "dummy") {
        // No server: what these drivers show is the window's surface itself.
        shown.method = "the window surface";
        // An empty buffer means the window has no surface, which is reported as an error.
        shown.argb = sdl.read_client_pixels(window);
        if (shown.argb.empty()) shown.error = "the window has no surface to read";
    } else {
        // For example, the "wayland" driver gives "the wayland display does not let a program read
        // its windows back", with argb left empty.
        shown.error = "the " + driver + " display does not let a program read its windows back";
    }
    return shown;
}

}  // namespace host
