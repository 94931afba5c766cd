// The services screens use to run frames of their own: the running scene's frame callback,
// showing a frame, and waiting while messages are handled. Frame pacing and the message pump
// come from core/.
#pragma once

#include <cstdint>

#include "core/frame_clock.h"
#include "core/frame_rate.h"
#include "core/message_pump.h"

using FrameCallback = int (*)(int);

FrameCallback set_frame_callback(FrameCallback callback);
int run_frame_callback();
// Draws the frame-rate meter while Shift is held and shows the back buffer; with `drain`, hands
// on waiting messages too. -1 when the program was told to quit.
[[nodiscard]] int present_frame(int drain);
// present_frame for loops whose every frame repaints the whole back buffer: the frame may still
// be on its way to the window when this returns, and the back buffer then holds an older
// picture (see present_full_frame_to_window). End such a loop with end_full_frames().
[[nodiscard]] int present_full_frame(int drain);
// Ends the main window's loop of full frames: its last frame is on the window and back in the
// main window's back buffer.
void end_full_frames();
// Waits `ms` milliseconds handling messages; a click or Enter ends the wait early.
[[nodiscard]] int wait_ms(std::uint32_t ms);
