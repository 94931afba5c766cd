// The message loop, the four-state scene driver and the services screens use to run frames of
// their own (present_frame, wait_ms; frame pacing and the message pump come from core/).
#pragma once

#include <cstdint>

#include "core/frame_clock.h"
#include "core/frame_rate.h"
#include "core/message_pump.h"

using FrameCallback = int (*)(int);

enum SceneState : std::int32_t {
    kSceneStart = 0,
    kScenePrepare = 1,
    kSceneRun = 2,
    kSceneHalt = 3
};

extern std::int32_t g_scene_state;

int main_loop();
int scene_step();
FrameCallback set_frame_callback(FrameCallback callback);
int run_frame_callback();
int present_frame(int drain);
int wait_ms(std::uint32_t ms);

// Puts the driver's state back as at program load (tests run many programs in one process).
void reset_main_loop_state();
