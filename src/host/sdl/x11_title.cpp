/*
 * Sets an X window's WM_NAME from UTF-8 text, converted to compound text on the display that SDL
 * reports; false off X11 or when the conversion fails.
 */
#include "host/sdl/x11_title.h"

#ifdef TESKARN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace host {

bool set_x11_window_name(SDL_Window* window, const char* utf8) {
#if defined(TESKARN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo refuses an info whose version has not been set first.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    char* list[] = {const_cast<char*>(utf8)};
    XTextProperty name{};
    // Characters compound text cannot carry are replaced, not refused (a positive result).
    if (Xutf8TextListToTextProperty(info.info.x11.display, list, 1, XCompoundTextStyle, &name) <
        0) {
        return false;
    }
    XSetWMName(info.info.x11.display, info.info.x11.window, &name);
    // Xlib allocated the converted bytes, and the caller must free them.
    XFree(name.value);
    XFlush(info.info.x11.display);
    return true;
#else
    (void)window;
    (void)utf8;
    return false;
#endif
}

}  // namespace host
