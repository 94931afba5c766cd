/*
 * Drives the program: main_loop pumps window messages, blocks while the main window is minimised
 * or inactive, and otherwise calls scene_step once per pass. scene_step takes an input snapshot
 * and moves a four-state machine from Start to Prepare to Run. In Run it paces frames on a
 * millisecond clock, calls the frame callback, draws the cursor, shows the frame, then checks
 * hotkeys. A -1 from a step halts the scene, stops sound and asks the main window to close. The
 * frame-rate counter and the waiting and draining helpers screens call are kept here too.
 */
#include "app/main_loop.h"

#include "app/hotkeys.h"
#include "app/input.h"
#include "app/message_box.h"
#include "app/status.h"
#include "host/host.h"
#include "host/sjis.h"
#include "render/pixel_math.h"
#include "render/present.h"
#include "screens/buttons.h"
#include "screens/title_scene.h"
#include "sound/sound_service.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"

std::int32_t g_scene_state = kSceneStart;
std::uint16_t g_frame_period = 50;
std::uint32_t g_frame_counter = 0;
std::uint32_t g_frame_rate_value = 0;

namespace {

FrameCallback g_frame_callback = nullptr;
bool g_pacing_started = false;
std::uint32_t g_next_tick = 0;
std::uint32_t g_frame_rate_calls = 0;
std::uint32_t g_frame_rate_last_time = 0;

constexpr std::uint16_t kDefaultFramePeriod = 50;
constexpr int kHoverEffect = 19;

void hover_sound(Button*, int) {
    play_effect(kHoverEffect, 0);
}

int prepare_scene() {
    build_brightness_tables();
    clear_input();
    g_frame_period = kDefaultFramePeriod;
    pace_frame();  // starts the frame clock
    set_hover_callback(hover_sound);
    clear_input();
    g_scene_state = kSceneRun;
    // From here on, each Run pass calls the title scene through run_frame_callback.
    set_frame_callback(run_title_scene);
    return 0;
}

int run_frame() {
    if (g_input.buttons & kInputShift) {
        // With Shift held the clock is still advanced, but its answer is ignored, so every pass
        // runs a frame.
        pace_frame();  // frames run as fast as the loop allows
    } else if (pace_frame() == 0) {
        // Not time yet: a 1 ms sleep keeps the loop from spinning.
        host::sleep(1);
        return 0;
    }
    ++g_frame_counter;
    if (run_frame_callback() == -1) return -1;
    draw_cursor();
    // No drain here; main_loop handles the queue at the top of its next pass.
    present_frame(0);
    return 0;
}

bool main_window_idle() {
    std::uint32_t f = g_main_window.window_flags;
    return (f & CWindMain::kMinimised) || !(f & CWindMain::kActive);
}

}  // namespace

void reset_main_loop_state() {
    g_scene_state = kSceneStart;
    g_frame_period = kDefaultFramePeriod;
    g_frame_counter = 0;
    g_frame_rate_value = 0;
    g_frame_callback = nullptr;
    g_pacing_started = false;
    g_next_tick = 0;
    g_frame_rate_calls = 0;
    g_frame_rate_last_time = 0;
}

int main_loop() {
    host::MSG msg;
    for (;;) {
        while (host::peek_message(&msg, true)) {
            if (msg.message == host::WM_QUIT) return static_cast<int>(msg.wParam);
            host::translate_message(msg);
            host::dispatch_message(msg);
        }
        // wait_message blocks until the window gets a message, so an idle program runs no scene
        // steps.
        if (main_window_idle()) {
            host::wait_message();
            host::sleep(1);
            continue;
        }
        if (scene_step() == 0) continue;
        // Halt makes later scene_step calls do nothing while the window closes.
        g_scene_state = kSceneHalt;
        stop_slot(0);
        stop_music();
        // The queue is peeked without removing first, so other messages stay queued; a quit
        // already waiting ends the loop with its exit code.
        if (host::peek_message(&msg, false) && msg.message == host::WM_QUIT) {
            host::peek_message(&msg, true);
            return static_cast<int>(msg.wParam);
        }
        if (out_of_memory()) {
            show_message_box(0x20,
                             host::sjis("メモリが確保できませんでした。\nこれ以上ゲームを続けるのは"
                                        "危険ですので\n強制的に終了します。"),
                             window_title());
        }
        // After asking the window to close, the loop keeps pumping messages; the scene stays
        // halted.
        g_main_window.post_close();
    }
}

int scene_step() {
    take_input_snapshot();
    switch (g_scene_state) {
        case kSceneStart:
            // Start only moves to Prepare, so preparation runs on the next pass, after a fresh
            // snapshot.
            g_scene_state = kScenePrepare;
            return 0;
        case kScenePrepare:
            return prepare_scene() == -1 ? -1 : 0;
        case kSceneRun:
            if (run_frame() == -1) return -1;
            check_hotkeys();
            return 0;
        case kSceneHalt:
            return 0;
        default:
            // An unknown state counts as a failure and halts the scene.
            return -1;
    }
}

FrameCallback set_frame_callback(FrameCallback callback) {
    FrameCallback previous = g_frame_callback;
    g_frame_callback = callback;
    return previous;
}

int run_frame_callback() {
    return g_frame_callback ? g_frame_callback(0) : 0;
}

void set_frame_period(const std::uint16_t* period) {
    g_frame_period = *period;
}

int pace_frame() {
    if (!g_pacing_started) {
        g_pacing_started = true;
        g_next_tick = host::time_get_time();
    }
    std::uint32_t now = host::time_get_time();
    // Example with a period of 50: a next tick of 1000 and now of 1120 step the next tick to 1050,
    // 1100 and then 1150, and one frame runs. The first call anchors the next tick to the current
    // time, so it normally returns 0.
    if (g_next_tick >= now) return 0;
    // A late frame runs once; the ticks missed meanwhile are skipped, not made up.
    g_next_tick += g_frame_period;
    while (g_next_tick < now) g_next_tick += g_frame_period;
    return 1;
}

int present_frame(int drain) {
    CWindMain& w = g_main_window;
    if (w.window_flags & CWindMain::kMinimised) return 0;
    if (w.control_keys & CWindMain::kShift) {
        update_frame_rate();
        int x = draw_frame_rate_number();
        draw_frame_rate_label(x + 7);
    }
    w.Redraw(0);
    if (drain && drain_messages() == -1) return -1;
    return 0;
}

int present_full_frame(int drain) {
    CWindMain& w = g_main_window;
    if (w.window_flags & CWindMain::kMinimised) {
        end_full_frames(w.back_buffer);
        return 0;
    }
    if (w.control_keys & CWindMain::kShift) {
        update_frame_rate();
        int x = draw_frame_rate_number();
        draw_frame_rate_label(x + 7);
    }
    present_full_frame_to_window(w.window, w.back_buffer);
    if (drain && drain_messages() == -1) {
        end_full_frames(w.back_buffer);
        return -1;
    }
    return 0;
}

void end_full_frames() {
    end_full_frames(g_main_window.back_buffer);
}

int wait_ms(std::uint32_t ms) {
    CWindMain& w = g_main_window;
    w.control_keys = 0;
    std::uint32_t now = host::time_get_time();
    std::uint32_t end = now + ms;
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

// Peeks before removing, so a WM_QUIT is left in the queue for main_loop to see after -1 is
// returned.
int drain_messages() {
    host::MSG msg;
    while (host::peek_message(&msg, false)) {
        if (msg.message == host::WM_QUIT) return -1;
        host::peek_message(&msg, true);
        host::translate_message(msg);
        host::dispatch_message(msg);
    }
    return 0;
}

void update_frame_rate() {
    // Measures once per five calls: five frames over the milliseconds since the last time. For
    // example, 5000 / 100 ms gives 50 frames a second, and a zero interval reads as 5000.
    if (++g_frame_rate_calls < 5) return;
    g_frame_rate_calls = 0;
    std::uint32_t t = host::time_get_time();
    if (t == g_frame_rate_last_time) {
        g_frame_rate_value = 5000;
    } else {
        g_frame_rate_value = 5000u / (t - g_frame_rate_last_time);
        g_frame_rate_last_time = t + 1;
    }
}
