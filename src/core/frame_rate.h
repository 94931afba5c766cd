// The frame-rate meter shown while Shift is held: frames per second over every fifth call.
#pragma once

#include <cstdint>

extern std::uint32_t g_frame_rate_value;

void update_frame_rate();

// Puts the meter back as at program load (tests).
void reset_frame_rate();
