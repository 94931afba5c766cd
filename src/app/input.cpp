/*
 * Builds the per-pass input snapshot that screens read. It starts from the main window's control
 * bits and the cursor in client coordinates. Button bits are checked against the live state of the
 * physical button, and a recorded click wins over the live position and is consumed. Positions are
 * clamped into the back buffer. key_state and key_held answer only while the main window is
 * active, and draw_cursor places the cursor image from the last snapshot.
 */
#include "app/input.h"

#include "host/host.h"
#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/scene_images.h"
#include "window/cwind_main.h"

// The snapshot starts from the main window's control bits unchanged.
static_assert(kInputShift == CWindMain::kShift && kInputSpace == CWindMain::kSpace &&
              kInputEnter == CWindMain::kEnter && kInputEscape == CWindMain::kEscape &&
              kInputTab == CWindMain::kTab && kInputCtrl == CWindMain::kCtrl);

InputSnapshot g_input;
// Read by take_input_snapshot to choose which physical button counts as primary.
std::uint8_t g_buttons_swapped = 0;

namespace {

// The cursor image's hot spot.
constexpr int kHotSpotX = 33;
constexpr int kHotSpotY = 9;

}  // namespace

void reset_input_state() {
    g_input = InputSnapshot{};
    g_buttons_swapped = 0;
}

void take_input_snapshot() {
    CWindMain& w = g_main_window;
    g_input.buttons = w.control_keys;
    host::POINT p;
    host::get_cursor_pos(&p);
    if (w.window != nullptr) host::screen_to_client(w.window, &p);
    g_input.mouse_x = p.x;
    g_input.mouse_y = p.y;
    if (w.state_flags & CWind::kLeftDown) g_input.buttons |= kInputLeft;
    if (w.state_flags & CWind::kRightDown) g_input.buttons |= kInputRight;
    // The asynchronous state reports physical buttons.
    int primary = g_buttons_swapped ? host::VK_RBUTTON : host::VK_LBUTTON;
    // A left-down flag whose physical button is no longer held is dropped, so a missed release
    // does not stick.
    if (key_state(primary) == 0) g_input.buttons &= ~kInputLeft;
    if (key_held(host::VK_MBUTTON)) g_input.buttons |= kInputCtrl;
    if (w.window_flags & CWindMain::kLeftClick) {
        g_input.buttons |= kInputLeft;
        g_input.mouse_x = w.left_click_x;
        g_input.mouse_y = w.left_click_y;
    } else if (w.window_flags & CWindMain::kRightClick) {
        g_input.buttons |= kInputRight;
        g_input.mouse_x = w.right_click_x;
        g_input.mouse_y = w.right_click_y;
    }
    // Clearing the click flags makes each recorded click show in one snapshot only.
    w.window_flags &= ~(CWindMain::kLeftClick | CWindMain::kRightClick);
    const Surface& screen = g_back_buffer_surface;
    // A surface without a size falls back to the screen size. For example, with a width of 640, an
    // x of 700 becomes 639 and an x of -5 becomes 0.
    int width = screen.width > 0 ? screen.width : kScreenWidth;
    int height = screen.height > 0 ? screen.height : kScreenHeight;
    if (g_input.mouse_x < 0) g_input.mouse_x = 0;
    if (g_input.mouse_y < 0) g_input.mouse_y = 0;
    if (g_input.mouse_x >= width) g_input.mouse_x = width - 1;
    if (g_input.mouse_y >= height) g_input.mouse_y = height - 1;
}

void clear_input() {
    g_main_window.clear_recorded_input();
    g_input.buttons = 0;
}

int key_state(int vk) {
    // An inactive window reports every key as up, so key_held is false and Ctrl-key hotkeys do not
    // fire.
    if (!(g_main_window.window_flags & CWindMain::kActive)) return 0;
    return static_cast<int>(host::get_async_key_state(vk));
}

bool key_held(int vk) {
    return (key_state(vk) & 0x8000) != 0;
}

void flush_key_states() {
    for (int vk = 0; vk < 256; ++vk) host::get_async_key_state(vk);
}

void draw_cursor() {
    // The hot-spot offset puts image pixel (33, 9) under the pointer.
    int x = g_input.mouse_x - kHotSpotX;
    int y = g_input.mouse_y - kHotSpotY;
    const Surface& screen = g_back_buffer_surface;
    if (screen.pixels == nullptr) return;
    // Ctrl in the snapshot also stands for the middle button, so the cursor is lit while the right
    // or middle button is held.
    if (g_input.buttons & (kInputRight | kInputCtrl)) {
        draw_frame_additive(g_cursor_image, 0, screen, screen, x, y);  // lit while held
    } else {
        draw_frame_smooth(g_cursor_image, 0, screen, screen, x, y);
    }
}
