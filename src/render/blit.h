// Drawing the run-length frames of V12 images into a Surface, clipped to a clip rectangle.
// (x, y) is where the top-left of the frame's full W x H box lands in the target.
#pragma once

#include <cstdint>

#include "render/surface.h"
#include "render/v12_image.h"

// Opaque pixels copied.
void draw_frame(const CV12HF& image, std::uint32_t n, const Surface& target, const Surface& clip,
                int x, int y);
// Opaque pixels copied, the two ends of each visible run span blended 102/256 old over new.
void draw_frame_smooth(const CV12HF& image, std::uint32_t n, const Surface& target,
                       const Surface& clip, int x, int y);
// The target under frame 0's opaque pixels pushed through a 32768-entry table.
void shade_frame(const CV12HF& image, const Surface& target, const Surface& clip, int x, int y,
                 const std::uint16_t* table);
// Opaque pixels added to the target with saturation per channel.
void draw_frame_additive(const CV12HF& image, std::uint32_t n, const Surface& target,
                         const Surface& clip, int x, int y);
