/*
 * Runs the program's message loop and the scene driver under it. Each pass empties the queue,
 * waits while the main window is minimised or inactive, and otherwise calls scene_step, which
 * moves the scene from Start through Prepare into Run, where one title frame is paced and drawn
 * per pass. A failed step halts the scene, stops the sound and closes the main window, and the
 * loop keeps running until WM_QUIT arrives and its wParam is returned.
 */
#include "program/main_loop.h"

#include "app/hotkeys.h"
#include "app/input.h"
#include "core/message_box.h"
#include "core/status.h"
#include "host/host.h"
#include "host/sjis.h"
#include "render/pixel_math.h"
#include "screens/buttons.h"
#include "screens/title_scene.h"
#include "sound/sound_service.h"
#include "window/cwind_main.h"

std::int32_t g_scene_state = kSceneStart;

namespace {

void hover_sound(Button*, int) {
    play_effect(kEffectButtonHover, 0);
}

int prepare_scene() {
    build_brightness_tables();
    clear_input();
    g_frame_period = kDefaultFramePeriod;
    pace_frame();  // starts the frame clock
    set_hover_callback(hover_sound);
    clear_input();
    g_scene_state = kSceneRun;
    set_frame_callback(run_title_scene);
    return 0;
}

// When pace_frame reports the frame is not yet due, the pass sleeps 1 ms and draws nothing. With
// Shift held its result is ignored, so every pass draws a frame and g_frame_counter counts frames
// drawn.
int run_frame() {
    if (g_input.buttons & kInputShift) {
        pace_frame();  // frames run as fast as the loop allows
    } else if (pace_frame() == 0) {
        host::sleep(1);
        return 0;
    }
    ++g_frame_counter;
    if (run_frame_callback() == -1) return -1;
    draw_cursor();
    (void)present_frame(0);  // without draining there is no quit to report
    return 0;
}

// Either condition alone makes the loop wait for messages instead of stepping the scene.
bool main_window_idle() {
    std::uint32_t f = g_main_window.window_flags;
    return (f & CWindMain::kMinimised) || !(f & CWindMain::kActive);
}

}  // namespace

void reset_main_loop_state() {
    g_scene_state = kSceneStart;
    set_frame_callback(nullptr);
    reset_frame_clock();
    reset_frame_rate();
}

int main_loop() {
    host::MSG msg;
    for (;;) {
        while (host::peek_message(&msg, true)) {
            if (msg.message == host::WM_QUIT) return static_cast<int>(msg.wParam);
            host::translate_message(msg);
            host::dispatch_message(msg);
        }
        if (main_window_idle()) {
            host::wait_message();
            host::sleep(1);
            continue;
        }
        if (scene_step() == 0) continue;
        g_scene_state = kSceneHalt;
        stop_slot(0);
        stop_music();
        // After a failed step, a WM_QUIT already waiting is taken and ends the loop now. Otherwise
        // the window is closed and kSceneHalt keeps later steps doing nothing until the quit
        // arrives.
        if (host::peek_message(&msg, false) && msg.message == host::WM_QUIT) {
            host::peek_message(&msg, true);
            return static_cast<int>(msg.wParam);
        }
        if (out_of_memory()) {
            show_message_box(kBoxErrorIcon,
                             host::sjis("メモリが確保できませんでした。\nこれ以上ゲームを続けるのは"
                                        "危険ですので\n強制的に終了します。"),
                             window_title());
        }
        g_main_window.post_close();
    }
}

// The input snapshot is taken on every step, even in Start and Halt. Any unknown state fails with
// -1.
int scene_step() {
    take_input_snapshot();
    switch (g_scene_state) {
        case kSceneStart:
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
            return -1;
    }
}
