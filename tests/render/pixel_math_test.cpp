// RGB555 arithmetic: mixing with a colour, saturated adds, scaling, the brightness tables and
// clipping rectangles.
#include "render/pixel_math.h"

#include <gtest/gtest.h>

namespace {

// One mix case: the weight w out of 256 goes to the pixel p and 256 - w goes to the colour c. So w
// 256 returns the pixel and w 0 returns the colour, as the third and fourth rows show.
struct MixCase {
    std::uint32_t w;
    std::uint16_t p;
    ColourTriple c;
    std::uint16_t expected;
};

TEST(MixWithColour, ShiftsEachProductSeparately) {
    // Each channel is widened from five bits to eight (31 becomes 248) and the two products are
    // shifted right by 8 separately before they are added. The sum is then shifted back to five
    // bits.
    const MixCase cases[] = {
        {102, 0x7FFF, {0, 0, 0}, 0x318C},  // 248 * 102 >> 8 = 98 -> 12
        {102,
         0x7FFF,
         {248, 248, 248},
         0x7BDE},  // 98 + 149 = 247 -> 30; one shift of the sum would give 31
        {256, 0xFFFF, {200, 100, 50}, 0x7FFF},   // the pixel, bit 15 cleared
        {0, 0x1234, {248, 0, 8}, 0x7C01},        // the colour
        {128, 0x0000, {255, 255, 255}, 0x3DEF},  // 255 * 128 >> 8 = 127 -> 15
    };
    for (const MixCase& c : cases) {
        EXPECT_EQ(mix_with_colour(c.w, c.p, c.c), c.expected)
            << "w " << c.w << " p " << std::hex << c.p;
    }
}

TEST(AddColourSaturated, ClampsEachChannelOnItsOwn) {
    // Channels are widened to eight bits before the signed amounts are added. Red 248 + 16 = 264
    // clamps to 255 and gives 31, green 0 - 8 clamps to 0, and blue 0 + 300 clamps to 255 and
    // gives 31.
    EXPECT_EQ(add_colour_saturated(0x7C00, 16, -8, 300), 0x7C1F);
    EXPECT_EQ(add_colour_saturated(0x0000, 255, 256, 7), 0x7FE0);  // 255 >> 3, saturated, 7 >> 3
    EXPECT_EQ(add_colour_saturated(0x8421, 0, 0, 0), 0x0421);      // bit 15 dropped
    EXPECT_EQ(add_colour_saturated(0x0421, -9, -8, 0), 0x0001);    // red below 0, green exactly 0
}

TEST(ScalePixel, TruncatesTheFloatWeight) {
    // The float is scaled by 256 into an integer weight. 0.5 gives 128, and 248 * 128 >> 8 = 124
    // gives 15 in every channel.
    EXPECT_EQ(scale_pixel(0x7FFF, 0.5f), 0x3DEF);
    EXPECT_EQ(scale_pixel(0x7FFF, 0.999f), 0x7BDE);  // 255.74 -> 255: 248 * 255 >> 8 = 247 -> 30
    // 1/256 gives weight 1, and 248 * 1 >> 8 is 0 in every channel.
    EXPECT_EQ(scale_pixel(0x7FFF, 1.0f / 256), 0x0000);
    // Weight 256 returns every channel unchanged.
    EXPECT_EQ(scale_pixel(0x7FFF, 1.0f), 0x7FFF);
}

TEST(BrightnessTables, ScaleEveryPixelByKEighths) {
    // The tables are filled by this call, and each test that reads them calls it first.
    build_brightness_tables();
    EXPECT_EQ(brightness_table(4)[0x7FFF], 0x3DEF);
    // Only k from 1 to 7 has a table; 0 and 8 give null.
    EXPECT_EQ(brightness_table(0), nullptr);
    EXPECT_EQ(brightness_table(8), nullptr);
    for (int k = 1; k <= 7; ++k) {
        const std::uint16_t* table = brightness_table(k);
        ASSERT_NE(table, nullptr);
        // Every index with bit 15 clear is checked, one entry per 15-bit pixel.
        for (std::uint32_t i = 0; i < 32768; ++i) {
            // Each channel is widened to eight bits, scaled by 32 * k out of 256 and shifted back
            // to five bits. For k 4 and channel 31, 248 * 128 >> 8 = 124 gives 15.
            const std::uint32_t r = (((i >> 10) & 31) * 8 * 32 * k) >> 11;
            const std::uint32_t g = (((i >> 5) & 31) * 8 * 32 * k) >> 11;
            const std::uint32_t b = ((i & 31) * 8 * 32 * k) >> 11;
            ASSERT_EQ(table[i], (r << 10) | (g << 5) | b) << "table " << k << " entry " << i;
        }
    }
}

struct ClipCase {
    Rect r, clip, expected;
    std::int32_t offset;
};

TEST(ClipRect, CutsToTheClipAndReportsTheSourceOffset) {
    const Rect screen{0, 0, 800, 600};
    // The returned offset counts the source pixels skipped: columns cut on the left plus rows cut
    // on top times the original width. The first case cuts 10 columns and 5 rows of a 30-wide
    // rectangle, 10 + 5 * 30 = 160.
    const ClipCase cases[] = {
        {{-10, -5, 30, 20}, screen, {0, 0, 20, 15}, 160},
        {{5, 5, 10, 10}, screen, {5, 5, 10, 10}, 0},
        {{790, 595, 30, 20}, screen, {790, 595, 10, 5}, 0},
        {{90, 40, 50, 30}, {100, 50, 20, 10}, {100, 50, 20, 10}, 10 + 50 * 10},
        {{800, 0, 10, 10}, screen, {800, 0, 10, 0}, 0},  // right of the clip
        {{-10, 0, 10, 5}, screen, {-10, 0, 10, 0}, 0},   // ends where the clip starts
        {{0, 600, 10, 10}, screen, {0, 600, 10, 0}, 0},  // below
        {{0, -10, 10, 10}, screen, {0, -10, 10, 0}, 0},  // above
    };
    for (const ClipCase& c : cases) {
        Rect r = c.r;
        const std::int32_t offset = clip_rect(r, c.clip);
        EXPECT_EQ(offset, c.offset) << c.r.x << "," << c.r.y;
        // A rectangle wholly outside the clip comes back with height 0. For those cases only the
        // height and the zero offset are compared, not the position or width.
        EXPECT_EQ(r.height, c.expected.height) << c.r.x << "," << c.r.y;
        if (c.expected.height > 0) {
            EXPECT_EQ(r.x, c.expected.x);
            EXPECT_EQ(r.y, c.expected.y);
            EXPECT_EQ(r.width, c.expected.width);
        }
    }
}

TEST(ClipRect, ToSurfaceUsesTheSurfaceRectangle) {
    Surface clip;
    clip.x = 10;
    clip.y = 10;
    clip.width = 20;
    clip.height = 20;
    Rect r{0, 0, 15, 15};
    // The surface's own position and size serve as the clip. The rectangle from 0 to 15 is cut to
    // start at 10, leaving 5 in each direction.
    clip_rect_to_surface(clip, r);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 5);
}

}  // namespace
