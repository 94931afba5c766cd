// The floor's pixel work, the frame's own and nothing else: the full-screen copy of a ready
// 800 x 600 RGB555 picture into a 16-bit buffer, then that buffer widened to 32-bit pixels (each
// 5-bit channel repeated into 8 bits, alpha 0xFF) straight into the window system's image.
// Written as plainly as a loop can be and built with the best flags the compiler has for this
// machine (bench/CMakeLists: -O3 -march=native where taken), so that nothing of ours hides in it.
#pragma once

#include <cstdint>

namespace bench {

enum class FloorOrder { red_high, red_low };  // 0xAARRGGBB, or 0xAABBGGRR

void floor_pixel_work(const std::uint16_t* picture, std::uint16_t* buffer, void* image,
                      int image_pitch, FloorOrder order);

// The name of the flags floor_pixel_work was built with, for the report.
const char* floor_flags();

}  // namespace bench
