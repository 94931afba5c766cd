/*
 * Turns a finished RGB555 picture into the window's 32-bit pixels in two passes: floor_pixel_work
 * copies the whole picture into the caller's 16-bit buffer, then widens that buffer row by row
 * into the image, whose rows sit image_pitch bytes apart. The channel order is chosen once per
 * row, so neither widen instantiation branches inside its loop.
 */
#include "floor_frame.h"

#include <cstring>

#include "bench_support.h"

#ifndef TESKARN_FLOOR_FLAGS
#define TESKARN_FLOOR_FLAGS "the build's own"
#endif

namespace bench {
namespace {

template <FloorOrder order>
void widen(const std::uint16_t* src, std::uint32_t* dst) {
    for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t p = src[x];
        const std::uint32_t r = (p >> 10) & 31u, g = (p >> 5) & 31u, b = p & 31u;
        // Each 5-bit channel becomes 8 bits by repeating its top bits below it: 31 gives 248 | 7 =
        // 255, and 16 gives 128 | 4 = 132.
        const std::uint32_t r8 = (r << 3) | (r >> 2), g8 = (g << 3) | (g >> 2),
                            b8 = (b << 3) | (b >> 2);
        dst[x] = order == FloorOrder::red_high ? 0xFF000000u | r8 << 16 | g8 << 8 | b8
                                               : 0xFF000000u | b8 << 16 | g8 << 8 | r8;
    }
}

}  // namespace

void floor_pixel_work(const std::uint16_t* picture, std::uint16_t* buffer, void* image,
                      int image_pitch, FloorOrder order) {
    std::memcpy(buffer, picture, kPixels * sizeof *buffer);
    auto* rows = static_cast<unsigned char*>(image);
    for (int y = 0; y < kHeight; ++y) {
        auto* dst = reinterpret_cast<std::uint32_t*>(rows + std::size_t(image_pitch) * y);
        if (order == FloorOrder::red_high) {
            widen<FloorOrder::red_high>(buffer + std::size_t(kWidth) * y, dst);
        } else {
            widen<FloorOrder::red_low>(buffer + std::size_t(kWidth) * y, dst);
        }
    }
}

const char* floor_flags() {
    return TESKARN_FLOOR_FLAGS;
}

}  // namespace bench
