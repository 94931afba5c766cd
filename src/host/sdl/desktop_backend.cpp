// The Linux desktop: the SDL backend.
#include <cstdlib>
#include <utility>

#include "host/desktop.h"
#include "host/hooked_backend.h"
#include "host/sdl/sdl_backend.h"

namespace host {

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
    auto& sdl = static_cast<SdlBackend&>(backend);
    std::string presenter = sdl.presenter_name(window);
    // The measured pass converts on a second thread only into window surfaces.
    if (presenter == "window surface" && sdl.presents_in_background())
        presenter += " + present thread";
    return {"SDL " + SdlBackend::library_version(), sdl.video_driver(), presenter};
}

}  // namespace host
