// The floor of the Windows edition's way to the window: a window of its own onto which a ready
// frame is put with SetDIBitsToDevice, nothing else. Free of the window system's headers, which
// clash with the program's own window types.
#pragma once

#include <cstdint>
#include <memory>

class BareLoop {
  public:
    // A window whose client area is width x height at (x, y) of the screen, hidden; with
    // `own_dc` its class gives each window a device context of its own (CS_OWNDC).
    BareLoop(int x, int y, int width, int height, bool own_dc = false);
    ~BareLoop();
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    bool ok() const;
    // Shown on top of every other window (true), or hidden.
    void show(bool on);
    // Puts a top-down frame on the window, RGB555 or 32-bit (0x00RRGGBB), then drains the
    // thread's messages as any loop that presents must.
    void frame(const std::uint16_t* pixels);
    void frame(const std::uint32_t* pixels);
    // floor_frame: the frame's own pixel work (support/floor_frame.h) into a 32-bit block of the
    // loop's own, then put as frame() puts a 32-bit frame.
    void frame_floor(const std::uint16_t* picture);
    // The 32-bit put with a device context fetched and released around it, as a window without
    // a context of its own must.
    void frame_fetching_dc(const std::uint32_t* pixels);
    // Converts the RGB555 frame with our converter straight into a DIB section, then copies the
    // section onto the window with BitBlt from a memory device context.
    void frame_through_section(const std::uint16_t* pixels);

  private:
    struct Native;
    std::unique_ptr<Native> native_;
};
