/*
 * Answers, for the backend's pump, whether SDL's X connection may hold unread events: it checks
 * Xlib's queue, then polls the connection's socket with a zero timeout. Builds without X11 get a
 * watch that always answers yes.
 */
#include "host/sdl/x11_event_watch.h"

#if defined(TESKARN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#define TESKARN_X11_EVENT_WATCH 1
#endif

namespace host {

#ifdef TESKARN_X11_EVENT_WATCH

X11EventWatch::X11EventWatch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
}

bool X11EventWatch::maybe_waiting() const {
    if (display_ == nullptr) return true;
    auto* display = static_cast<Display*>(display_);
    // QueuedAlready counts only events Xlib has read already, without flushing or reading the
    // socket.
    if (XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd fd{fd_, POLLIN, 0};
    // Readable, closed or failed alike: SDL's pump finds out which.
    return poll(&fd, 1, 0) != 0;
}

#else

X11EventWatch::X11EventWatch(SDL_Window*) {}

bool X11EventWatch::maybe_waiting() const {
    return true;
}

#endif

}  // namespace host
