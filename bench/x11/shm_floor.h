// floor_frame on X: the frame's own pixel work (bench/support/floor_frame.h) into two MIT-SHM
// images put in turn with XShmPutImage, each used again only after the server's completion
// event for it, on a connection and a window of its own; one thread. Plain Xlib, so that
// nothing of the program's presenter is in the floor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

class ShmFloor {
  public:
    ShmFloor();
    ~ShmFloor();  // waits for the server to finish with both images, then frees them
    ShmFloor(const ShmFloor&) = delete;
    ShmFloor& operator=(const ShmFloor&) = delete;

    // An 800 x 600 window of its own on the display in DISPLAY, unmapped; false with the reason.
    bool open(std::string* why);
    // Mapped and raised (true), or unmapped.
    void show(bool on);
    // One frame of `picture` (800 x 600 RGB555): begin, floor_pixel_work, put.
    void frame(const std::uint16_t* picture);
    // The image the next frame goes into, once the server has finished with it; its rows are
    // `pitch` bytes apart, its pixels 0xAARRGGBB (red_high) or 0xAABBGGRR.
    struct Image {
        void* pixels = nullptr;
        int pitch = 0;
        bool red_high = true;
    };
    Image begin();
    // Puts the image begun last, asking for its completion event, and returns at once.
    void put();
    // Returns once the server has copied every image put.
    void settle();

    struct Native;

  private:
    std::unique_ptr<Native> native_;
};

}  // namespace bench
