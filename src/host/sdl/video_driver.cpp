/*
 * Turns the three environment values into a VideoDriverChoice, an empty value counting as unset.
 */
#include "host/sdl/video_driver.h"

namespace host {
namespace {

bool set(const char* v) {
    return v != nullptr && v[0] != '\0';
}

}  // namespace

VideoDriverChoice choose_video_driver(const char* sdl_videodriver, const char* display,
                                      const char* wayland_display) {
    VideoDriverChoice c;
    const bool x11 = set(display);
    const bool wayland = set(wayland_display);
    if (x11) c.display = display;
    if (wayland) c.display += (x11 ? " or " : "") + std::string(wayland_display);
    // With SDL_VIDEODRIVER set, drivers stays empty and none stays false.
    if (set(sdl_videodriver)) {
        // The user's own choice, whatever it is.
        if (c.display.empty()) c.display = std::string("SDL_VIDEODRIVER=") + sdl_videodriver;
        return c;
    }
    // DISPLAY ":0" with WAYLAND_DISPLAY "wayland-0" gives drivers "x11,wayland" and display ":0 or
    // wayland-0"; with neither set, none is true.
    if (x11) c.drivers = "x11";
    if (wayland) c.drivers += x11 ? ",wayland" : "wayland";
    c.none = !x11 && !wayland;
    return c;
}

}  // namespace host
