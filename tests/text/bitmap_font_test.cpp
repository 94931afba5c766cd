// The bitmap fonts: measuring glyph advances and their adjustments, fonts without enough frames,
// and the frame-rate number and label as drawn.
#include "text/bitmap_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/frame_rate.h"
#include "host/sjis.h"
#include "render/back_buffer.h"
#include "render/scene_images.h"
#include "text/glyph_font_builder.h"

namespace {

using textfont::empty_frame;
using textfont::frame_with;
using textfont::Ink;

// A glyph strip of `count` frames, each width x 10, the listed ones inked.
struct StripGlyph {
    // Index of the frame in the strip to ink.
    int frame;
    // Ink points as (column, row, palette index).
    std::vector<Ink> ink;
};
// Builds count empty frames of width x 10 with one palette, then replaces the listed frames with
// inked ones.
std::vector<std::uint8_t> strip(int count, int width, const std::vector<StripGlyph>& inked) {
    std::vector<v12test::Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back(empty_frame(width, 10));
    for (const StripGlyph& g : inked)
        frames[static_cast<std::size_t>(g.frame)] = frame_with(width, 10, g.ink);
    return v12test::build({textfont::distinct_palette()}, frames);
}

// Every glyph inked with its own palette index at (column, 0).
std::vector<std::uint8_t> self_coloured_strip(int count, int width, int column) {
    std::vector<StripGlyph> inked;
    for (int i = 0; i < count; ++i)
        inked.push_back({i, {{column, 0, static_cast<std::uint8_t>(i)}}});
    return strip(count, width, inked);
}

// Points the global back buffer at an 800 x 600 screen of 16-bit pixels, with a pitch of 1600
// bytes (800 x 2). TearDown restores the buffer and clears every global font, width table, advance
// and frame-rate value. Without that, one test's fonts would change the next test's measurements.
class BitmapFontTest : public ::testing::Test {
  protected:
    std::vector<std::uint16_t> screen = std::vector<std::uint16_t>(800 * 600, 0);
    Surface saved_surface;

    void SetUp() override {
        saved_surface = g_back_buffer_surface;
        g_back_buffer_surface = Surface{screen.data(), 0, 0, 800, 600, 1600};
    }
    void TearDown() override {
        g_back_buffer_surface = saved_surface;
        for (CV12HF* f : {&g_font_alf, &g_font_alf_s, &g_font_num, &g_font_kana}) f->unload();
        for (WidthTable* t : {&g_width_alf, &g_width_alf_s, &g_width_kana}) t->entries.release();
        g_large_font.glyphs.unload();
        std::memset(g_large_font.advances, 0, sizeof g_large_font.advances);
        g_frame_rate_value = 0;
    }
    // The screen is row-major, 800 pixels to a row.
    std::uint16_t at(int x, int y) const { return screen[static_cast<std::size_t>(y) * 800 + x]; }
    int inked_pixels() const {
        int n = 0;
        for (std::uint16_t p : screen) n += p != 0;
        return n;
    }
};

// --- measurement -------------------------------------------------------------------------------

struct MeasureCase {
    const char* name;
    int offset;
    v12test::Frame glyph;  // measured as frame 1; frame 0 is an empty 8 x 10 cell
    std::uint8_t expected;
};

// Width is the last inked column plus the offset, where an empty glyph counts as column -1. For
// example, column 5 with offset 2 gives 7, and an empty glyph with offset 0 gives -1, which wraps
// to 255 in the byte entry. The cell's size is taken from frame 0 (8 x 10), so ink outside it is
// ignored: column 11 of the wide frame and row 13 of the tall one are not seen.
TEST_F(BitmapFontTest, MeasuresLastInkedColumnPlusOffset) {
    const MeasureCase cases[] = {
        {"ink in the cell's last column, offset 1", 1, frame_with(8, 10, {{7, 3, 1}}), 8},
        {"empty glyph, offset 1", 1, empty_frame(8, 10), 0},
        {"empty glyph, offset 0 wraps", 0, empty_frame(8, 10), 255},
        {"ink ending in column 5, offset 1", 1, frame_with(8, 10, {{2, 0, 1}, {5, 9, 1}}), 6},
        {"ink ending in column 5, offset 2", 2, frame_with(8, 10, {{5, 4, 1}}), 7},
        {"frame wider than the cell: ink beyond it is not seen", 1,
         frame_with(12, 10, {{3, 0, 1}, {11, 1, 1}}), 4},
        {"frame taller than the cell: rows below it are not seen", 1,
         frame_with(8, 14, {{1, 0, 1}, {6, 13, 1}}), 2},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CV12HF font;
        // Each case builds and loads a two-frame font; 0 means success.
        ASSERT_EQ(v12test::load(font, v12test::build({textfont::distinct_palette()},
                                                     {empty_frame(8, 10), c.glyph})),
                  0);
        WidthTable table;
        // One table entry is written for each frame.
        ASSERT_EQ(measure_font_widths(font, table, c.offset), 0);
        ASSERT_EQ(table.count(), 2);
        EXPECT_EQ(table[1], c.expected);
    }
}

// The font has no data, so measuring does nothing and returns 0. The table keeps its 42s.
TEST_F(BitmapFontTest, MeasuringAFontWithoutDataKeepsItsTable) {
    CV12HF font;
    WidthTable table;
    ASSERT_EQ(table.entries.allocate(3), 0);
    std::memset(table.entries.data, 42, 3);
    EXPECT_EQ(measure_font_widths(font, table, 1), 0);
    ASSERT_EQ(table.count(), 3);
    EXPECT_EQ(table[2], 42);
}

// The kana are measured with offset 0 and then get +1, so an empty kana is 255 + 1, which wraps to
// 0. Entry 84 gets -1, and 63 and 86 are fixed. The alphabet uses offset 2, and an empty glyph
// gives -1 + 2 = 1. The small alphabet uses offset 1, then 'G' gets -1, 'T' and 'V' get -2 and
// lower-case letters +1. An empty 'Z' becomes 0 - 1, which wraps to 255.
TEST_F(BitmapFontTest, StartupMeasurementAppliesTheAdjustments) {
    ASSERT_EQ(v12test::load(g_font_kana, strip(87, 16, {{0, {{3, 0, 1}}}, {84, {{9, 0, 1}}}})), 0);
    ASSERT_EQ(v12test::load(g_font_alf, strip(3, 8, {{0, {{7, 0, 1}}}})), 0);
    ASSERT_EQ(v12test::load(g_font_alf_s, strip(68, 8,
                                                {{6, {{7, 0, 1}}},      // 'G'
                                                 {19, {{6, 0, 1}}},     // 'T'
                                                 {21, {{6, 0, 1}}},     // 'V'
                                                 {26, {{4, 0, 1}}},     // 'a'
                                                 {51, {{4, 0, 1}}},     // 'z'
                                                 {53, {{4, 0, 1}}}})),  // '%'
              0);
    // One call measures all three global fonts into their global tables.
    ASSERT_EQ(measure_glyph_widths(), 0);

    ASSERT_EQ(g_width_kana.count(), 87);
    EXPECT_EQ(g_width_kana[0], 4);    // 3 + 0 + 1
    EXPECT_EQ(g_width_kana[1], 0);    // empty: 255 + 1 wraps
    EXPECT_EQ(g_width_kana[84], 9);   // 9 + 1 - 1
    EXPECT_EQ(g_width_kana[63], 10);  // fixed
    EXPECT_EQ(g_width_kana[86], 14);  // fixed

    ASSERT_EQ(g_width_alf.count(), 3);
    EXPECT_EQ(g_width_alf[0], 9);  // 7 + 2
    EXPECT_EQ(g_width_alf[1], 1);  // empty: -1 + 2

    ASSERT_EQ(g_width_alf_s.count(), 68);
    EXPECT_EQ(g_width_alf_s[6], 7);     // 8 - 1
    EXPECT_EQ(g_width_alf_s[19], 5);    // 7 - 2
    EXPECT_EQ(g_width_alf_s[21], 5);    // 7 - 2
    EXPECT_EQ(g_width_alf_s[26], 6);    // 5 + 1
    EXPECT_EQ(g_width_alf_s[51], 6);    // 5 + 1
    EXPECT_EQ(g_width_alf_s[53], 5);    // symbols are not adjusted
    EXPECT_EQ(g_width_alf_s[25], 255);  // empty 'Z': 0 - 1 wraps
}

// The kana need 87 frames and the small alphabet 52 (up to 'z'). Fewer than that, or no frames at
// all, gives -1 and leaves the table empty.
TEST_F(BitmapFontTest, FontsWithTooFewFramesFailWithoutTouchingTheirTables) {
    struct Case {
        const char* name;
        CV12HF* font;
        int frames;
        WidthTable* table;
    };
    const Case cases[] = {
        {"kana with 86 glyphs", &g_font_kana, 86, &g_width_kana},
        {"small alphabet with 51 glyphs", &g_font_alf_s, 51, &g_width_alf_s},
        // No frame 0 to take the cell from.
        {"alphabet without frames", &g_font_alf, 0, &g_width_alf},
        {"kana without frames", &g_font_kana, 0, &g_width_kana},
        {"small alphabet without frames", &g_font_alf_s, 0, &g_width_alf_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(v12test::load(*c.font, strip(c.frames, 8, {})), 0);
        EXPECT_EQ(measure_glyph_widths(), -1);
        EXPECT_EQ(c.table->count(), 0);
        // Each case loads only its own font. Unloading it here keeps it from being measured again
        // in the next case, where it would make that case's -1 come from the wrong font.
        c.font->unload();
    }
}

// The minimum frame counts are enough: kana index 86 and small-alphabet index 51 are the highest
// that the adjustments write.
TEST_F(BitmapFontTest, FontsWithJustTheFramesTheirAdjustmentsWriteAreMeasured) {
    ASSERT_EQ(v12test::load(g_font_kana, strip(87, 8, {{86, {{2, 0, 1}}}})), 0);
    ASSERT_EQ(v12test::load(g_font_alf, strip(1, 8, {{0, {{4, 0, 1}}}})), 0);
    ASSERT_EQ(v12test::load(g_font_alf_s, strip(52, 8, {{51, {{4, 0, 1}}}})), 0);  // up to 'z'
    ASSERT_EQ(measure_glyph_widths(), 0);
    ASSERT_EQ(g_width_kana.count(), 87);
    EXPECT_EQ(g_width_kana[86], 14);  // fixed
    ASSERT_EQ(g_width_alf.count(), 1);
    EXPECT_EQ(g_width_alf[0], 6);  // 4 + 2
    ASSERT_EQ(g_width_alf_s.count(), 52);
    EXPECT_EQ(g_width_alf_s[51], 6);  // 4 + 1, + 1 for a lower-case letter
}

// Unlike a font that is not loaded (which returns 0), a loaded font with no frames has no frame 0
// to give the cell. It returns -1 and leaves the table as it was.
TEST_F(BitmapFontTest, LoadedFontWithoutFramesCannotBeMeasured) {
    CV12HF font;
    ASSERT_EQ(v12test::load(font, strip(0, 8, {})), 0);
    ASSERT_EQ(font.frame_count(), 0);
    WidthTable table;
    ASSERT_EQ(table.entries.allocate(2), 0);
    std::memset(table.entries.data, 42, 2);
    EXPECT_EQ(measure_font_widths(font, table, 2), -1);
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table[1], 42);
}

// Fonts that are not loaded are skipped, and their tables stay empty.
TEST_F(BitmapFontTest, FontsThatAreNotLoadedMeasureAsSuccess) {
    EXPECT_EQ(measure_glyph_widths(), 0);
    EXPECT_EQ(g_width_kana.count(), 0);
    EXPECT_EQ(g_width_alf_s.count(), 0);
}

// --- small alphabet and the frame-rate overlay ----------------------------------------------

TEST(GlyphIndexFor, MapsLettersAndSymbols) {
    const struct {
        unsigned char c;
        int expected;
    } cases[] = {
        {'A', 0},  {'Z', 25}, {'a', 26},  {'z', 51}, {'!', 52}, {'%', 53}, {'(', 56},  {'?', 61},
        {'-', 64}, {':', 66}, {0xA5, 67}, {' ', -1}, {'0', -1}, {'#', -1}, {0x00, -1}, {0x82, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(glyph_index_for(c.c), c.expected) << "byte " << int(c.c);
}

// Digit d is glyph 36 + d, so 1204 gives 37, 38, 36, 40. The first digit is drawn at x 4, each
// next one 7 further, on screen row 580. The return is the x just past the last digit. Each glyph
// has a single ink pixel, so the number of inked pixels equals the number of digits.
TEST_F(BitmapFontTest, FrameRateNumberDrawsDigitGlyphsSevenApart) {
    ASSERT_EQ(v12test::load(g_font_num, self_coloured_strip(48, 7, 0)), 0);
    const struct {
        std::uint32_t value;
        std::vector<int> glyphs;
    } cases[] = {
        {0, {36}},
        {7, {43}},
        {1204, {37, 38, 36, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::fill(screen.begin(), screen.end(), 0);
        g_frame_rate_value = c.value;
        const int end = draw_frame_rate_number();
        EXPECT_EQ(end, 4 + 7 * static_cast<int>(c.glyphs.size()));
        for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_EQ(at(4 + 7 * static_cast<int>(i), 580), g_font_num.rgb555[c.glyphs[i]])
                << "digit " << i;
        }
        EXPECT_EQ(inked_pixels(), static_cast<int>(c.glyphs.size()));
    }
}

// Glyphs 5, 41 and 44 are 'F', 'p' and 's'. The first letter is drawn 2 left of the pen, and each
// next one at the previous x plus its width minus 2. So 'F' is at 16, 'p' at 16 + 1 - 2 = 15 and
// 's' at 15 + 2 - 2 = 15. The end is 15 + 2 = 17, which is left of the starting pen.
TEST_F(BitmapFontTest, FrameRateLabelStartsOneStepAfterTheNumberPullingLettersLeft) {
    ASSERT_EQ(v12test::load(g_font_num, self_coloured_strip(48, 7, 0)), 0);
    ASSERT_EQ(v12test::load(g_font_alf_s, self_coloured_strip(68, 10, 0)), 0);
    ASSERT_EQ(measure_glyph_widths(), 0);
    // Ink in column 0: 'F' measures 1, 'p' and 's' 1 + 1.
    g_frame_rate_value = 0;
    const int number_end = draw_frame_rate_number();
    ASSERT_EQ(number_end, 11);
    const int end = draw_frame_rate_label(number_end + 7);
    // 'F' at 18 - 2 = 16, 'p' at 17 - 2 = 15, 's' at 17 - 2 = 15.
    EXPECT_EQ(at(16, 578), g_font_alf_s.rgb555[5]);
    EXPECT_EQ(at(15, 578), g_font_alf_s.rgb555[44]);  // 's' drawn over 'p'
    EXPECT_EQ(end, 17);
}

// Ink sits in column 7, so the widths are 8, 9 and 9. 'F' is drawn at 16, 'p' at 16 + 8 - 2 = 22
// and 's' at 22 + 9 - 2 = 29, each with its ink 7 further right. The end is 29 + 9 = 38.
TEST_F(BitmapFontTest, FrameRateLabelAdvancesByMeasuredWidths) {
    ASSERT_EQ(v12test::load(g_font_alf_s, self_coloured_strip(68, 10, 7)), 0);
    ASSERT_EQ(measure_glyph_widths(), 0);  // 'F' 8, 'p' 9, 's' 9
    const int end = draw_frame_rate_label(18);
    EXPECT_EQ(at(16 + 7, 578), g_font_alf_s.rgb555[5]);
    EXPECT_EQ(at(22 + 7, 578), g_font_alf_s.rgb555[41]);
    EXPECT_EQ(at(29 + 7, 578), g_font_alf_s.rgb555[44]);
    EXPECT_EQ(inked_pixels(), 3);
    EXPECT_EQ(end, 38);
}

// Even without fonts, the two digits of 25 advance to 18 and the label starts at 25. With zero
// widths the letters step back 2 each, to 23, 21 and 19, so the end is 19.
TEST_F(BitmapFontTest, OverlayWithoutFontsDrawsNothing) {
    g_frame_rate_value = 25;
    EXPECT_EQ(draw_frame_rate_label(draw_frame_rate_number() + 7), 19);  // empty table: no widths
    EXPECT_EQ(inked_pixels(), 0);
}

// --- the large font ------------------------------------------------------------------------

constexpr int kSheetColumns = 29;
// The sheet is 29 x 592 cells, each 20 x 20 pixels.
constexpr int kSheetRows = 592;

// A sparse sheet: cells (column, row) filled whole with a palette index; the rest transparent.
struct Cell {
    int column, row;
    std::uint8_t index;
};
// Writes one 20-pixel run for each filled cell on each of its 20 rows. Everything outside the runs
// stays transparent.
std::vector<std::uint8_t> sheet(const std::vector<Cell>& cells) {
    v12test::Frame f;
    f.width = kSheetColumns * 20;
    f.height = kSheetRows * 20;
    f.rows.resize(f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int col = 0; col < kSheetColumns; ++col) {
            for (const Cell& c : cells) {
                if (c.column == col && y / 20 == c.row) {
                    f.rows[static_cast<std::size_t>(y)].runs.push_back(
                        {static_cast<std::uint16_t>(col * 20),
                         std::vector<std::uint8_t>(20, c.index)});
                }
            }
        }
    }
    return v12test::build({textfont::distinct_palette()}, {f});
}

// Fills four neighbouring cells of column 27, row 590 with other colours, so a character drawn
// from a cell one row or column off shows up as a wrong colour. The advances are set to ((c >> 8)
// % 13) + 3 so that entries differ, and apply_large_font_settings then overwrites the fixed ones.
class LargeFontTest : public BitmapFontTest {
  protected:
    void SetUp() override {
        BitmapFontTest::SetUp();
        ASSERT_EQ(v12test::load(g_large_font.glyphs, sheet({{27, 590, 1},
                                                            {26, 590, 2},
                                                            {27, 589, 3},
                                                            {27, 591, 3},
                                                            {28, 590, 3},
                                                            {0, 32, 4},     // code 0x20, space
                                                            {0, 65, 5}})),  // 'A'
                  0);
        for (int c = 0; c < kLargeAdvanceCount; ++c) {
            g_large_font.advances[c] = static_cast<std::uint8_t>(((c >> 8) % 13) + 3);
        }
        apply_large_font_settings();
    }
    int count_of(std::uint16_t colour) const {
        int n = 0;
        for (std::uint16_t p : screen) n += p == colour;
        return n;
    }
    std::uint16_t colour(int index) const { return g_large_font.glyphs.rgb555[index]; }
};

TEST_F(LargeFontTest, FixedAdvancesOverwriteTheTable) {
    // Before the settings these entries were 3, (64 % 13) + 3 = 15 and (69 % 13) + 3 = 7, so each
    // expected value here comes from the fixed overwrite.
    EXPECT_EQ(g_large_font.advances[0x20], 8);
    EXPECT_EQ(g_large_font.advances[0x4081], 16);
    EXPECT_EQ(g_large_font.advances[0x4581], 8);
}

TEST_F(LargeFontTest, DoubleByteCharacterShowsExactlyItsCell) {
    // Shift-JIS 0x82A0 is code 0xA082: column 27, row 590 of the sheet.
    const Rect whole{0, 0, 800, 600};
    // A two-byte character returns 1 and a single byte returns 0. The cell covers 400 pixels, from
    // (100, 50) to (119, 69).
    EXPECT_EQ(draw_large_char("\x82\xA0", 100, 50, g_back_buffer_surface, whole), 1);
    EXPECT_EQ(g_large_font.last_advance, g_large_font.advances[0xA082]);
    EXPECT_EQ(count_of(colour(1)), 400);
    EXPECT_EQ(inked_pixels(), 400);
    EXPECT_EQ(at(100, 50), colour(1));
    EXPECT_EQ(at(119, 69), colour(1));
    EXPECT_EQ(at(120, 50), 0);
    EXPECT_EQ(at(100, 70), 0);
}

TEST_F(LargeFontTest, CellIsCutToTheClipRectangle) {
    // The clip is x 105-114 and y 55-154. The cell ends at row 69, so 10 columns x 15 rows = 150
    // pixels are inked.
    const Rect clip{105, 55, 10, 100};
    draw_large_char("\x82\xA0", 100, 50, g_back_buffer_surface, clip);
    EXPECT_EQ(inked_pixels(), 10 * 15);
    EXPECT_EQ(at(105, 55), colour(1));
    EXPECT_EQ(at(104, 55), 0);
    EXPECT_EQ(at(115, 55), 0);
}

TEST_F(LargeFontTest, SpacesAndLineFeedsAdvanceWithoutDrawing) {
    const Rect whole{0, 0, 800, 600};
    EXPECT_EQ(draw_large_char(" ", 100, 50, g_back_buffer_surface, whole), 0);
    EXPECT_EQ(g_large_font.last_advance, 8);
    EXPECT_EQ(draw_large_char("\x81\x40", 100, 50, g_back_buffer_surface, whole), 1);
    EXPECT_EQ(g_large_font.last_advance, 16);
    // A line feed sets the advance to 0 and draws nothing.
    EXPECT_EQ(draw_large_char("\n", 100, 50, g_back_buffer_surface, whole), 0);
    EXPECT_EQ(g_large_font.last_advance, 0);
    EXPECT_EQ(inked_pixels(), 0);
}

TEST_F(LargeFontTest, NoPixelMemoryStillSetsTheAdvance) {
    const Surface none{};
    const Rect whole{0, 0, 800, 600};
    // With no pixel memory nothing is drawn, but the advance is still set.
    EXPECT_EQ(draw_large_char("A", 0, 0, none, whole), 0);
    EXPECT_EQ(g_large_font.last_advance, g_large_font.advances[0x41]);
}

TEST_F(LargeFontTest, TextLinesAndTheirEnds) {
    // An advance of 24 is wider than the 20-pixel cell, so neighbouring cells never overlap and
    // pixel counts stay exact.
    g_large_font.advances[0x41] = 24;  // wider than a cell: drawn cells never overlap
    const int a = 24;
    // A line feed followed by the terminator ends the text on the same line.
    EXPECT_EQ(draw_large_text("A\n", 324, 60), 324 + a);
    EXPECT_EQ(count_of(colour(5)), 400);
    EXPECT_EQ(at(324, 60), colour(5));

    std::fill(screen.begin(), screen.end(), 0);
    // After a line feed the x goes back to 324. The second cell's top is at row 77, so row 96 is
    // its last row, and row 100 is blank.
    EXPECT_EQ(draw_large_text("A\nA", 324, 60), 324 + a);
    EXPECT_EQ(at(324, 60), colour(5));
    EXPECT_EQ(at(324, 77 + 19), colour(5));  // the second line 17 rows down
    EXPECT_EQ(at(324, 60 + 40), 0);

    std::fill(screen.begin(), screen.end(), 0);
    // The space advances 8 without drawing its own cell, so the result is 24 + 8 + 24 and two
    // cells give 800 pixels.
    EXPECT_EQ(draw_large_text("A A", 0, 0), a + 8 + a);
    EXPECT_EQ(count_of(colour(4)), 0);  // the space's own cell is never drawn
    EXPECT_EQ(count_of(colour(5)), 800);
}

TEST_F(LargeFontTest, LeadByteAtTheEndStopsTheText) {
    // A lead byte followed by the terminator reads as code 0x0082. Its advance, 3 by the fill
    // above, is added before the text stops.
    EXPECT_EQ(draw_large_text("A\x82", 0, 0),
              g_large_font.advances[0x41] + g_large_font.advances[0x0082]);
}

// The expected end is built byte by byte. An ASCII space adds 8, and any other character takes two
// bytes and adds the advance at lead | trail << 8. Starting from 324, this must match what
// draw_large_line returns.
TEST_F(LargeFontTest, HeadlineAdvancesByEachCharactersEntry) {
    const std::string text = host::sjis("【 公式ベンチマークテスト 】");
    int expected = 324;
    int spaces = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == ' ') {
            expected += 8;
            ++spaces;
            ++i;
        } else {
            expected += g_large_font.advances[b | (static_cast<unsigned char>(text[i + 1]) << 8)];
            i += 2;
        }
    }
    ASSERT_EQ(spaces, 2);
    EXPECT_EQ(draw_large_line(), expected);
    // The two spaces advance without drawing their cell's colour.
    EXPECT_EQ(count_of(colour(4)), 0);
}

}  // namespace
