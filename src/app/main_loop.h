// The message loop, the four-state scene driver, frame pacing and the services screens use to
// run frames of their own (present_frame, wait_ms, drain_messages).
#pragma once

#include <cstdint>

using FrameCallback = int (*)(int);

enum SceneState : std::int32_t {
    kSceneStart = 0,
    kScenePrepare = 1,
    kSceneRun = 2,
    kSceneHalt = 3
};

extern std::int32_t g_scene_state;
extern std::uint16_t g_frame_period;
extern std::uint32_t g_frame_counter;
extern std::uint32_t g_frame_rate_value;

int main_loop();
int scene_step();
FrameCallback set_frame_callback(FrameCallback callback);
int run_frame_callback();
void set_frame_period(const std::uint16_t* period);
int pace_frame();
int present_frame(int drain);
// present_frame for loops whose every frame repaints the whole back buffer: the frame may still
// be on its way to the window when this returns, and the back buffer then holds an older
// picture (see present_full_frame_to_window). End such a loop with end_full_frames().
int present_full_frame(int drain);
void end_full_frames();
int wait_ms(std::uint32_t ms);
int drain_messages();
void update_frame_rate();

// Puts the driver's state back as at program load (tests run many programs in one process).
void reset_main_loop_state();
