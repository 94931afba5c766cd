// Whether SDL's own connection to the X server may hold events that SDL has not taken yet, told
// without a request to the server: events Xlib has read already, or bytes waiting on the
// connection's socket. A look through SDL's pump reads the connection and does SDL's own upkeep
// each time (under Xvfb 7.5 µs of processor a look against 1.4 µs for this), and the measured
// pass hands messages out after every frame.
#pragma once

#include <SDL.h>

namespace host {

class X11EventWatch {
  public:
    // A watch on the connection `window` is on; an empty watch (that says "maybe" always) when
    // the window is not on an X server or this build has no X11.
    explicit X11EventWatch(SDL_Window* window);
    X11EventWatch() = default;

    bool watching() const { return display_ != nullptr; }
    // False only when the connection holds nothing SDL has not taken: no event in Xlib's queue
    // and nothing to read on the socket. Events already read further down (into the X library's
    // own buffers by a reply awaited elsewhere) are not seen here: the caller still looks
    // through SDL's pump now and then.
    bool maybe_waiting() const;

  private:
    void* display_ = nullptr;  // SDL's Display, alive as long as SDL's video is
    int fd_ = -1;
};

}  // namespace host
