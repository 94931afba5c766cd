/*
 * Runs short animated transitions as their own frame loops: each one draws into the back buffer,
 * presents it, then waits in wait_frame for the next frame. Each transition first builds a
 * FramePeriodScope, so its frame period holds for the loop and the caller's period returns on any
 * exit. Each also clears input before its first frame. A -1 from presenting or from message
 * draining ends a transition with -1 at once, and a held mouse button ends it early with 0.
 */
#include "screens/transitions.h"

#include <cstring>

#include "app/frame_services.h"
#include "app/input.h"
#include "host/host.h"
#include "render/back_buffer.h"
#include "render/dissolve.h"
#include "render/pixel_math.h"
#include "render/rect_ops.h"
#include "window/cwind_main.h"

namespace {

// Puts the caller's frame period back however the transition ends.
class FramePeriodScope {
  public:
    // Saves the global period before installing the new one; the destructor puts the saved value
    // back, and copying is deleted so the restore happens once.
    explicit FramePeriodScope(std::uint16_t period) : saved_(g_frame_period) {
        set_frame_period(&period);
    }
    ~FramePeriodScope() { set_frame_period(&saved_); }
    FramePeriodScope(const FramePeriodScope&) = delete;
    FramePeriodScope& operator=(const FramePeriodScope&) = delete;

  private:
    std::uint16_t saved_;
};

bool skip_requested() {
    return (g_main_window.state_flags & (CWind::kLeftDown | CWind::kRightDown)) != 0;
}

std::uint16_t live_keys() {
    return g_main_window.control_keys;
}

bool window_running() {
    std::uint32_t f = g_main_window.window_flags;
    return !(f & CWindMain::kMinimised) && (f & CWindMain::kActive);
}

}  // namespace

int wait_frame(std::uint16_t keys) {
    if (!(keys & CWindMain::kShift)) {
        // Unless Shift is set in keys, this spins until pace_frame reports a frame, sleeping a
        // tick and pumping messages between polls; with Shift the frame is not paced at all.
        while (pace_frame() == 0) {
            host::sleep(1);
            if (drain_messages() == -1) return -1;
        }
    }
    // In the background the transition pauses where it is.
    while (!window_running()) {
        // Blocks for a message, then pumps twice more with short sleeps before checking the window
        // again; a -1 from any pump leaves with -1.
        host::wait_message();
        if (drain_messages() == -1) return -1;
        host::sleep(1);
        if (drain_messages() == -1) return -1;
        host::sleep(1);
        if (drain_messages() == -1) return -1;
    }
    return 0;
}

int run_step_animation(StepFunction step, std::uint16_t period) {
    FramePeriodScope scope(period);
    clear_input();
    // Step 0 runs before the first present and step i after i frames; the first non-zero return,
    // -1 or any other value, is passed back as the result.
    int r = step(0);
    for (int i = 0; r == 0;) {
        if (present_frame(1) == -1 || wait_frame(live_keys()) == -1) return -1;
        r = step(++i);
    }
    return r;
}

int fade_in_raw_image(const RawImage& image, std::uint16_t period) {
    FramePeriodScope scope(period);
    clear_input();
    // Uses brightness tables 1 to 7, seven frames in all; a null image still presents and waits
    // each frame without writing to the back buffer.
    for (int k = 1; k <= 7; ++k) {
        if (image.pixels != nullptr)
            map_raw_image(image, brightness_table(k), g_back_buffer_surface.pixels);
        if (present_frame(1) == -1) return -1;
        // A skip leaves the image at the brightness just presented.
        if (skip_requested()) return 0;
        if (wait_frame(live_keys()) == -1) return -1;
    }
    return 0;
}

int fade_out_to_black(std::uint16_t period) {
    FramePeriodScope scope(period);
    clear_input();
    // Table 6 is applied to the back buffer as it stands on each of up to nine passes, so each
    // pass works on the previous result; a skip goes straight to the black fill.
    for (int step = 0; step < 9; ++step) {
        map_back_buffer(brightness_table(6));
        if (present_frame(1) == -1) return -1;
        if (skip_requested()) break;
        if (wait_frame(live_keys()) == -1) return -1;
    }
    fill_rect_black(g_back_buffer_surface, 0, 0, kScreenWidth, kScreenHeight);
    if (present_frame(1) == -1) return -1;
    // Returns only once pace_frame reports a frame, pumping messages in between.
    for (;;) {
        if (pace_frame() == 1) return 0;
        host::sleep(1);
        if (drain_messages() == -1) return -1;
    }
}

int blinds_in(const Surface& source, float weight, std::uint16_t period) {
    FramePeriodScope scope(period);
    clear_input();
    const Surface& screen = g_back_buffer_surface;
    int bands = source.height / 10;
    int w = screen.width;
    // Each 10-row band is revealed over 14 frames. Frame i copies band row i from the source and
    // blends the up to four rows below it that are still inside the band, so row k is blended for
    // up to four frames before it is copied. At i = -4 only row 0 of each band is blended, and at
    // i = 9 row 9 is copied with no blend. Rows from 10 × bands down are not touched by this loop.
    for (int i = -4; i <= 9; ++i) {
        for (int b = 0; b < bands; ++b) {
            int row = 10 * b + i;
            if (i >= 0) {
                std::memcpy(screen.pixels + static_cast<std::size_t>(row) * screen.width,
                            source.pixels + static_cast<std::size_t>(row) * source.width,
                            static_cast<std::size_t>(w) * 2);
            }
            for (int j = 1; j <= 4; ++j) {
                if (i + j >= 0 && i + j < 10) {
                    blend_row(w, screen.pixels + static_cast<std::size_t>(row + j) * screen.width,
                              source.pixels + static_cast<std::size_t>(row + j) * source.width,
                              weight);
                }
            }
        }
        if (present_frame(1) == -1) return -1;
        if (skip_requested()) {
            // The skip copies the whole source in one step, so the screen ends up equal to it.
            std::memcpy(screen.pixels, source.pixels,
                        static_cast<std::size_t>(source.height) * source.width * 2);
            return present_frame(1) == -1 ? -1 : 0;
        }
        if (wait_frame(live_keys()) == -1) return -1;
    }
    return 0;
}
