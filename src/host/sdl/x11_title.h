// The legacy window name of an X11 window, for tools that read only WM_NAME.
#pragma once

#include <SDL.h>

namespace host {

// Sets WM_NAME of the window to `utf8` as compound text, which every X client decodes; SDL
// writes the UTF-8 bytes there typed as Latin-1. Does nothing (false) off X11.
bool set_x11_window_name(SDL_Window* window, const char* utf8);

}  // namespace host
