// RGB555 pixels and the non-owning Surface view every drawing routine takes.
#pragma once

#include <cstdint>

// Pixel format: red 14-10, green 9-5, blue 4-0, bit 15 clear in every composed pixel.
inline constexpr std::uint16_t kRedMask = 0x7C00;
inline constexpr std::uint16_t kGreenMask = 0x03E0;
inline constexpr std::uint16_t kBlueMask = 0x001F;

// Channels on the 8-bit scale (0-248 in steps of 8) and back.
inline constexpr std::uint32_t red8(std::uint32_t p) {
    return (p >> 7) & 0xF8;
}
inline constexpr std::uint32_t green8(std::uint32_t p) {
    return (p >> 2) & 0xF8;
}
inline constexpr std::uint32_t blue8(std::uint32_t p) {
    return (p & 0x1F) << 3;
}
inline constexpr std::uint16_t pack8(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r << 7) & kRedMask) | ((g << 2) & kGreenMask) |
                                      ((b >> 3) & kBlueMask));
}

// A view of 16-bit pixel memory. As a drawing target, width is also the row stride in pixels;
// as a clip, only x, y, width and height are read.
struct Surface {
    std::uint16_t* pixels = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pitch = 0;  // bytes per row as recorded by the source image; read by screenshots
};

// A rectangle; the clip routines take Surface-shaped records whose x, y, width, height are one.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
