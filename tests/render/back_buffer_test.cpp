// The back buffer: its bitmap header, zeroed pixels and the surface over it.
#include "render/back_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/bytes.h"

namespace {

TEST(BackBuffer, HeaderAndZeroedPixels) {
    BackBuffer bb;
    ASSERT_EQ(create_back_buffer(bb), 960000);
    const std::uint8_t* h = bb.block;
    EXPECT_EQ(read_u32le(h + 0), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32le(h + 4)), 800);
    EXPECT_EQ(static_cast<std::int32_t>(read_u32le(h + 8)), -600);
    EXPECT_EQ(read_u16le(h + 12), 1);
    EXPECT_EQ(read_u16le(h + 14), 16);
    EXPECT_EQ(read_u32le(h + 16), 0u);
    EXPECT_EQ(read_u32le(h + 20), 960000u);
    EXPECT_EQ(bb.pixels, reinterpret_cast<std::uint16_t*>(bb.block + 40));
    bb.pixels[123] = 0x7FFF;
    ASSERT_EQ(create_back_buffer(bb), 960000);  // a second call gives a fresh zeroed block
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(bb.pixels[i], 0) << i;
    Surface s;
    surface_of_back_buffer(bb, s);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.pitch, 1600u);
    free_back_buffer(bb);
    EXPECT_EQ(bb.block, nullptr);
    free_back_buffer(bb);
}

}  // namespace
