// Text line canvases: created zeroed, indexes outside the table refused, harmless double frees,
// and the palette's fixed colours.
#include "render/text_line.h"

#include <gtest/gtest.h>

namespace {

class TextLineTest : public ::testing::Test {
  protected:
    // The line table is global, so it is freed after each test.
    void TearDown() override { free_text_lines(); }
};

TEST_F(TextLineTest, CreatesTwoZeroedCanvases) {
    ASSERT_EQ(allocate_text_lines(), 0);
    // The table holds two lines, indexes 0 and 1.
    EXPECT_EQ(g_text_line_count, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(create_text_line(i), 0);
        const TextLine& line = g_text_lines[i];
        ASSERT_NE(line.bits.get(), nullptr);
        EXPECT_EQ(line.width, 800);
        EXPECT_EQ(line.height, 18);
        // The pitch equals the width: one byte per pixel.
        EXPECT_EQ(line.pitch, 800);
        int inked = 0;
        for (int k = 0; k < 800 * 18; ++k) inked += line.bits[k] != 0;
        EXPECT_EQ(inked, 0);
    }
    EXPECT_EQ(g_text_line_palette.width, 800);
    // A negative height marks top-down rows, as in the Windows bitmap header. size_image is 800 *
    // 18 = 14400.
    EXPECT_EQ(g_text_line_palette.height, -18);
    EXPECT_EQ(g_text_line_palette.size_image, 14400u);
}

TEST_F(TextLineTest, IndexesOutsideTheTableAreRefused) {
    // Creating a line before the table exists is refused.
    EXPECT_EQ(create_text_line(0), -1);  // no table yet
    ASSERT_EQ(allocate_text_lines(), 0);
    EXPECT_EQ(create_text_line(2), -1);
    EXPECT_EQ(create_text_line(-1), -1);
    // The refused indexes allocated nothing for the valid lines.
    EXPECT_EQ(g_text_lines[0].bits.get(), nullptr);
    EXPECT_EQ(g_text_lines[1].bits.get(), nullptr);
}

TEST_F(TextLineTest, FreeingLinesTwiceOrNeverAllocatedIsHarmless) {
    // Freeing before anything is allocated is harmless.
    free_text_lines();
    EXPECT_EQ(g_text_lines.get(), nullptr);
    ASSERT_EQ(allocate_text_lines(), 0);
    ASSERT_EQ(create_text_line(1), 0);
    free_text_line(1);
    EXPECT_EQ(g_text_lines[1].bits.get(), nullptr);
    EXPECT_EQ(g_text_lines[1].width, 0);
    // Index 5 is outside the table and is ignored.
    free_text_line(5);
    free_text_lines();
    free_text_lines();
    // After the table is freed twice, the count is back to 0.
    EXPECT_EQ(g_text_line_count, 0);
}

TEST(TextLinePalette, KeepsStaticColoursAtBothEndsAndReservesTheMiddle) {
    const TextLineBitmapInfo& p = g_text_line_palette;
    // A 40-byte header with 8 bits per pixel and 256 palette entries.
    EXPECT_EQ(p.size, 40u);
    EXPECT_EQ(p.bit_count, 8);
    EXPECT_EQ(p.colours_used, 256u);
    // Background index 0 is black, index 255 white: white ink never lands on index 0.
    EXPECT_EQ(p.colours[0].red + p.colours[0].green + p.colours[0].blue, 0);
    EXPECT_EQ(p.colours[255].red, 255);
    EXPECT_EQ(p.colours[255].green, 255);
    EXPECT_EQ(p.colours[255].blue, 255);
    for (int i : {0, 9, 246, 255}) EXPECT_EQ(p.colours[i].reserved, 0) << i;
    // The sampled entries place the switch of reserved from 0 to 1 between 9 and 10 and back
    // between 245 and 246. The middle entries are also black.
    for (int i : {10, 128, 245}) {
        EXPECT_EQ(p.colours[i].reserved, 1) << i;
        EXPECT_EQ(p.colours[i].red + p.colours[i].green + p.colours[i].blue, 0) << i;
    }
}

}  // namespace
