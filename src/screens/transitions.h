// Screen transitions that run as nested frame loops: fades through the brightness tables, the
// blinds wipe and a step driver. Each sets its own frame period and restores the caller's on
// every way out; a mouse press during one (the skip request) cuts it short.
#pragma once

#include <cstdint>

#include "render/raw_image.h"
#include "render/surface.h"

using StepFunction = int (*)(int);

int wait_frame(std::uint16_t keys);
int run_step_animation(StepFunction step, std::uint16_t period);
int fade_in_raw_image(const RawImage& image, std::uint16_t period);
int fade_out_to_black(std::uint16_t period);
int blinds_in(const Surface& source, float weight, std::uint16_t period);
