// Frames put on an X window through the X server's shared memory (MIT-SHM) by the program
// itself: two images in turn, each frame converted straight into the one the server is not
// reading and put without waiting, each image used again only once the server says it has
// copied it. The server copies one frame while the program draws and converts the next; SDL's
// own window surface waits for the server after every frame instead.
//
// The images live on a connection of their own to the server, so the server's completion
// events come to us and never into SDL's event queue; SDL keeps the window and its events.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/pixel_convert.h"

namespace host {

// Where a frame is converted to: 32-bit rows `pitch` bytes apart.
struct ShmImage {
    void* pixels = nullptr;
    int pitch = 0;
    Rgb32Order order = Rgb32Order::argb8888;
};

class X11ShmPresenter {
  public:
    // A presenter for the width x height client area of `window`, or null with the reason in
    // `why` when the window is not on a local X server whose shared memory this process may use
    // (another video driver, a remote display, no MIT-SHM, a refused segment, a window that is
    // not 24- or 32-bit TrueColor).
    static std::unique_ptr<X11ShmPresenter> open(SDL_Window* window, int width, int height,
                                                 std::string* why);
    ~X11ShmPresenter();  // waits for the server to finish with both images, then frees them
    X11ShmPresenter(const X11ShmPresenter&) = delete;
    X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

    // The image the next frame goes into, once the server has finished reading it.
    ShmImage begin();
    // Sends the image begun last to the window and returns at once.
    void put();
    // Returns once the server has copied every image put: they are on the window.
    void settle();
    // The image put last (black before the first), as the window has it once settled.
    ShmImage shown() const;
    // Images put whose completion has not been seen yet (no event is read to tell).
    int unanswered() const;

    struct Impl;

  private:
    explicit X11ShmPresenter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
