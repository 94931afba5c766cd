// Rectangles and whole-picture operations on RGB555 pictures.
#pragma once

#include <cstdint>

#include "render/raw_image.h"
#include "render/surface.h"

// The destination weight e = trunc(float(1 - opacity) * 256) of the rectangle blends.
std::uint16_t rect_blend_weight(float opacity);

// Blend a colour over the rectangle; only the top edge is clipped.
void fill_rect_blend(const Surface& target, int x, int y, int width, int height, std::uint8_t red,
                     std::uint8_t green, std::uint8_t blue, float opacity);
// The same blend over a one-pixel outline of the rectangle.
void frame_rect_blend(const Surface& target, int x, int y, int width, int height, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue, float opacity);
void fill_rect_black(const Surface& target, int x, int y, int width, int height);
// Rows of the image to the same rows of the target from its left edge; no clipping.
void copy_raw_image_to_surface(const RawImage& image, const Surface& target);
// Non-zero pixels of the image copied to (x, y), clipped to clip.
void copy_raw_image_keyed(const Surface& clip, const RawImage& image, const Surface& target, int x,
                          int y);
// Non-zero pixels of the image blended over the target with the given weight, clipped to clip.
void blend_raw_image_keyed(const Surface& clip, const RawImage& image, const Surface& target, int x,
                           int y, float weight);
// destination[i] = table[image pixel i] over the image's whole pixel memory.
void map_raw_image(const RawImage& image, const std::uint16_t* table, std::uint16_t* destination);
// The 800 x 600 back buffer pushed through table in place.
void map_back_buffer(const std::uint16_t* table);
