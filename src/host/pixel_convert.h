// RGB555 -> 32-bit pixel conversion for presentation. Each 5-bit channel is widened to the full
// 8-bit range by repeating its top bits (c8 = c5 << 3 | c5 >> 2), so 31 becomes 255 and 0 stays 0;
// the alpha byte is always 0xFF and the unused top bit of the source is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Byte order of a 32-bit pixel as a native integer, named from the most significant byte.
enum class Rgb32Order {
    argb8888,  // also what the renderer calls XRGB8888 (RGB888)
    abgr8888,  // also XBGR8888 (BGR888)
};

inline constexpr std::uint32_t widen5(std::uint32_t c5) {
    return (c5 << 3) | (c5 >> 2);
}

// One pixel, the reference for the bulk routine.
inline constexpr std::uint32_t rgb555_to_rgb32(std::uint16_t p, Rgb32Order order) {
    const std::uint32_t r = widen5((p >> 10) & 31u);
    const std::uint32_t g = widen5((p >> 5) & 31u);
    const std::uint32_t b = widen5(p & 31u);
    return order == Rgb32Order::argb8888 ? 0xFF000000u | (r << 16) | (g << 8) | b
                                         : 0xFF000000u | (b << 16) | (g << 8) | r;
}

// Converts `count` pixels; src and dst must not overlap.
void convert_rgb555_row(const std::uint16_t* src, std::uint32_t* dst, std::size_t count,
                        Rgb32Order order);

// Converts a top-down width x height picture, its rows `src_pitch` pixels apart, into rows
// `dst_pitch` bytes apart.
void convert_rgb555_image(const std::uint16_t* src, int src_pitch, int width, int height, void* dst,
                          int dst_pitch, Rgb32Order order);

}  // namespace host
