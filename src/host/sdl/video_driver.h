// Which SDL video drivers the desktop program may run on. Left to itself SDL ends its search on
// a driver that shows nothing (offscreen, dummy) when no display answers, so the program asks
// only for the window systems the session names.
#pragma once

#include <string>

namespace host {

struct VideoDriverChoice {
    // Value for SDL's video-driver hint; empty when SDL_VIDEODRIVER already says what to use.
    std::string drivers;
    // The display as the user knows it, for the message when it cannot be opened.
    std::string display;
    // Nothing to open at all (no DISPLAY, no WAYLAND_DISPLAY, no SDL_VIDEODRIVER).
    bool none = false;
};

// From the values of SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY (null when unset).
VideoDriverChoice choose_video_driver(const char* sdl_videodriver, const char* display,
                                      const char* wayland_display);

// A display server that is still starting is given this many tries, this far apart.
inline constexpr int kVideoOpenAttempts = 5;
inline constexpr int kVideoRetryMs = 500;

}  // namespace host
