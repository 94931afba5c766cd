// The presentation converter from RGB555 to the window's pixels: every value widened exactly,
// the channel order, rows at their pitch.
#include "host/pixel_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace host {
namespace {

// Widening written out channel by channel, independent of the converter's bit tricks.
std::uint32_t expected_pixel(std::uint16_t p, bool argb) {
    const std::uint32_t r5 = (p >> 10) & 0x1F, g5 = (p >> 5) & 0x1F, b5 = p & 0x1F;
    const std::uint32_t r = r5 * 8 + r5 / 4, g = g5 * 8 + g5 / 4, b = b5 * 8 + b5 / 4;
    return argb ? (0xFFu << 24) + (r << 16) + (g << 8) + b
                : (0xFFu << 24) + (b << 16) + (g << 8) + r;
}

TEST(PixelConvert, EverySourceValueWidensExactly) {
    // All 65536 inputs: the unused top bit must not leak into any channel. The run starts one
    // pixel into the buffers, so the bulk path works on unaligned data.
    std::vector<std::uint16_t> src(65536 + 1);
    for (std::uint32_t v = 0; v < 65536; ++v) src[v + 1] = static_cast<std::uint16_t>(v);
    for (const bool argb : {true, false}) {
        SCOPED_TRACE(argb ? "argb" : "abgr");
        const Rgb32Order order = argb ? Rgb32Order::argb8888 : Rgb32Order::abgr8888;
        std::vector<std::uint32_t> dst(65536 + 2, 0xDEADBEEF);
        convert_rgb555_row(src.data() + 1, dst.data() + 1, 65536, order);
        int wrong = 0;
        for (std::uint32_t v = 0; v < 65536; ++v) {
            const auto p = static_cast<std::uint16_t>(v);
            if (dst[v + 1] != expected_pixel(p, argb) && ++wrong <= 5) {
                ADD_FAILURE() << std::hex << "pixel 0x" << v << " gave 0x" << dst[v + 1]
                              << ", expected 0x" << expected_pixel(p, argb);
            }
            if (rgb555_to_rgb32(p, order) != expected_pixel(p, argb) && ++wrong <= 5) {
                ADD_FAILURE() << std::hex << "single pixel 0x" << v;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(dst[0], 0xDEADBEEFu);  // nothing written outside the run
        EXPECT_EQ(dst[65537], 0xDEADBEEFu);
    }
}

TEST(PixelConvert, ChannelOrderOfNamedColours) {
    struct Case {
        std::uint16_t in;
        std::uint32_t argb;
        std::uint32_t abgr;
    };
    const Case cases[] = {
        {0x7C00, 0xFFFF0000, 0xFF0000FF},  // red
        {0x03E0, 0xFF00FF00, 0xFF00FF00},  // green
        {0x001F, 0xFF0000FF, 0xFFFF0000},  // blue
        {0x7FFF, 0xFFFFFFFF, 0xFFFFFFFF},  // white reaches 255
        {0x0000, 0xFF000000, 0xFF000000},  // black stays 0, opaque
        {0x0421, 0xFF080808, 0xFF080808},  // 1 -> 8
        {0x4210, 0xFF848484, 0xFF848484},  // 16 -> 132
    };
    for (const Case& c : cases) {
        // Eight copies and a ninth, so both the bulk path and the tail see the colour.
        std::vector<std::uint16_t> src(9, c.in);
        std::vector<std::uint32_t> argb(9), abgr(9);
        convert_rgb555_row(src.data(), argb.data(), 9, Rgb32Order::argb8888);
        convert_rgb555_row(src.data(), abgr.data(), 9, Rgb32Order::abgr8888);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(argb[i], c.argb) << std::hex << c.in << " at " << i;
            EXPECT_EQ(abgr[i], c.abgr) << std::hex << c.in << " at " << i;
        }
    }
}

// A part of a wider picture (the window narrower than the frame) into padded or packed rows, and
// a whole picture into padded rows: each row is read from its own source row and nothing beyond
// the width is written.
TEST(PixelConvert, ImageRowsComeFromTheirSourcePitchAndLandAtTheirPitch) {
    constexpr int w = 11, h = 3;
    struct Case {
        const char* what;
        int src_pitch;  // pixels
        int pitch;      // bytes
    };
    const Case cases[] = {
        {"part of a wider frame into padded rows", 13, 64},
        {"part of a wider frame into packed rows", 13, w * 4},
        {"a whole frame into padded rows", w, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint16_t> src(c.src_pitch * h);
        for (int i = 0; i < c.src_pitch * h; ++i) src[i] = static_cast<std::uint16_t>(i * 977);
        std::vector<std::uint8_t> dst(c.pitch * h + 16, 0xAB);
        convert_rgb555_image(src.data(), c.src_pitch, w, h, dst.data(), c.pitch,
                             Rgb32Order::argb8888);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t got;
                std::memcpy(&got, &dst[y * c.pitch + x * 4], 4);
                EXPECT_EQ(got, expected_pixel(src[y * c.src_pitch + x], true)) << x << "," << y;
            }
            for (int b = w * 4; b < c.pitch; ++b)
                EXPECT_EQ(dst[y * c.pitch + b], 0xAB) << "row " << y;
        }
        for (std::size_t b = c.pitch * h; b < dst.size(); ++b)
            EXPECT_EQ(dst[b], 0xAB) << "after the picture";
    }
}

}  // namespace
}  // namespace host
