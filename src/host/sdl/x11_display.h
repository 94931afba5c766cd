// What an X server says about itself and its window manager, and reading a window's pixels back
// from the server.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct X11Facts {
    bool x11 = false;            // the window is on an X server
    std::string server;          // vendor and release
    std::string window_manager;  // _NET_WM_NAME of the _NET_SUPPORTING_WM_CHECK window
};
X11Facts x11_facts(SDL_Window* window);

// The window's pixels as the X server has them (XGetImage), 0xAARRGGBB top-down, width x
// height; false with a reason when the window is not on X11 or cannot be read.
bool x11_read_window(SDL_Window* window, int width, int height, std::vector<std::uint32_t>& argb,
                     std::string& error);

}  // namespace host
