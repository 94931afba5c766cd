// Saving the back buffer as a 24-bit BMP file.
#pragma once

#include <cstdint>

#include "render/back_buffer.h"
#include "render/surface.h"

inline constexpr std::uint32_t kBmpHeadersSize = 54;

// 0, or -1 (out of memory, or the file could not be written whole). An existing file is
// replaced only by a complete new one.
int save_screenshot(const BackBuffer& bb, const char* path);
// Writes the 24-bit top-down buffer described (pixels, width, height, pitch = row size) as a
// bottom-up BMP. 0 or -1; the buffer is left as it was.
int write_bmp24(const char* path, const Surface& description);
// Swaps the rows of a 24-bit buffer top to bottom in place.
void flip_rows(const Surface& description);
// 8-bit-scale channel (multiple of 8) to the byte written: 0 -> 0, 248 -> 255, else + 2.
std::uint8_t expand_channel(std::uint32_t c8);
