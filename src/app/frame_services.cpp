/*
 * Keeps the running scene's frame callback and puts frames on the main window. The frame-rate
 * meter is drawn into the back buffer just before each show, and a minimised window gets nothing
 * drawn. wait_ms pumps messages until its time is up or a click or Enter arrives.
 */
#include "app/frame_services.h"

#include "host/host.h"
#include "render/present.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"

namespace {

FrameCallback g_frame_callback = nullptr;

// The frame-rate readout in the bottom-left corner while Shift is held, drawn into the frame
// about to be shown.
void draw_frame_rate_meter(const CWindMain& w) {
    if (!(w.control_keys & CWindMain::kShift)) return;
    update_frame_rate();
    int x = draw_frame_rate_number();
    draw_frame_rate_label(x + 7);
}

}  // namespace

FrameCallback set_frame_callback(FrameCallback callback) {
    FrameCallback previous = g_frame_callback;
    g_frame_callback = callback;
    return previous;
}

int run_frame_callback() {
    return g_frame_callback ? g_frame_callback(0) : 0;
}

int present_frame(int drain) {
    CWindMain& w = g_main_window;
    // A minimised window reports success, not -1, so callers' loops go on.
    if (w.window_flags & CWindMain::kMinimised) return 0;
    draw_frame_rate_meter(w);
    w.Redraw(0);
    if (drain && drain_messages() == -1) return -1;
    return 0;
}

int present_full_frame(int drain) {
    CWindMain& w = g_main_window;
    if (w.window_flags & CWindMain::kMinimised) {
        // The back buffer is given back the last picture shown, so later drawing starts from it.
        bring_back_last_frame(w.back_buffer);
        return 0;
    }
    draw_frame_rate_meter(w);
    present_full_frame_to_window(w.window, w.back_buffer);
    if (drain && drain_messages() == -1) {
        bring_back_last_frame(w.back_buffer);
        return -1;
    }
    return 0;
}

void end_full_frames() {
    bring_back_last_frame(g_main_window.back_buffer);
}

int wait_ms(std::uint32_t ms) {
    CWindMain& w = g_main_window;
    // Cleared first so that an Enter recorded before the call does not end the wait at once.
    w.control_keys = 0;
    std::uint32_t now = host::time_get_time();
    std::uint32_t end = now + ms;
    // Example: now 0xFFFFFF00 and ms 0x200 give end 0x100, which is below ms, so the wait is
    // skipped; the next test then catches an ms of 0.
    if (end < ms) return 0;  // the deadline would wrap
    if (end <= now) return 0;
    do {
        host::sleep(1);
        if (drain_messages() == -1) return -1;
        if ((w.state_flags & (CWind::kLeftDown | CWind::kRightDown)) ||
            (w.control_keys & CWindMain::kEnter)) {
            return 0;
        }
    } while (host::time_get_time() < end);
    return 0;
}
