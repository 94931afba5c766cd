// The message loop and the four-state scene driver that starts the title scene.
#pragma once

#include <cstdint>

#include "app/frame_services.h"

enum SceneState : std::int32_t {
    kSceneStart = 0,
    kScenePrepare = 1,
    kSceneRun = 2,
    kSceneHalt = 3
};

extern std::int32_t g_scene_state;

int main_loop();
int scene_step();

// Puts the driver's state back as at program load (tests run many programs in one process).
void reset_main_loop_state();
