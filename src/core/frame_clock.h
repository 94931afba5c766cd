// The frame clock: the period every frame waits for and the count of frames run. Scenes and
// transitions pace themselves with it; the main loop starts it when a scene is prepared.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kDefaultFramePeriod = 50;

extern std::uint16_t g_frame_period;
extern std::uint32_t g_frame_counter;

void set_frame_period(const std::uint16_t* period);
// 1 when the next frame is due (and the clock moved on), 0 while it is not.
int pace_frame();

// Puts the clock back as at program load (tests run many programs in one process).
void reset_frame_clock();
