// The system-font rasteriser: the program's faces and their fallbacks, opaque cells with binary
// ink, the baseline, clipping and proportional advances.
#include "host/font_raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sjis.h"

namespace {

// The face name goes through host::sjis, so the font is requested by its Shift-JIS bytes; callers
// pass negative heights, and the first test expects -14 to give a pixel size of 14.
host::FontPtr make_font(const char* face_utf8, int height) {
    host::LOGFONTA lf;
    lf.lfHeight = height;
    std::strncpy(lf.lfFaceName, host::sjis(face_utf8), host::LF_FACESIZE - 1);
    return host::create_font_indirect(lf);
}

// An 18-row canvas with guard bytes past its width (pitch wider than width).
struct Canvas {
    // The pitch is 8 bytes wider than the width, so columns 200 to 207 of each row are guard
    // bytes; every byte starts as 7, which the tests expect to stay untouched outside the drawn
    // cell.
    static constexpr int kWidth = 200, kHeight = 18, kPitch = 208;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPitch * kHeight, 7);
    // The rasteriser is given the 200-pixel width but the real 208-byte pitch, so the guard
    // columns lie beyond what it may draw.
    host::TextCanvas view() { return {bytes.data(), kWidth, kHeight, kPitch}; }
    std::uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(y) * kPitch + x]; }
    // Rows and columns holding ink.
    int first_ink_row() const {
        // Scans from the top and returns -1 when nothing is inked; only columns inside the width
        // count.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y) == host::kTextInk) return y;
        return -1;
    }
    int last_ink_row() const {
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y) == host::kTextInk) return y;
        return -1;
    }
    // Counts bytes equal to kTextInk; grey or background bytes are not counted.
    int ink() const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += at(x, y) == host::kTextInk;
        return n;
    }
};

TEST(FontRaster, FindsTheProgramsFacesThroughTheSubstitutionTable) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"標準ゴシック", "IPAGothic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        host::FontPtr font = make_font(c.face, -14);
        ASSERT_TRUE(font);
        const host::FontInfo info = host::font_info(*font);
#ifdef _WIN32
        // Windows substitutes faces itself and reports the face the program asked for.
        EXPECT_EQ(info.family, c.face);
#else
        // Elsewhere the substitution table maps each face to the free family given in its case.
        EXPECT_EQ(info.family, c.family);
#endif
        EXPECT_EQ(info.pixel_size, 14);
        EXPECT_GT(info.ascent, 0);
        EXPECT_GE(info.descent, 0);
    }
}

TEST(FontRaster, UnknownFaceFallsBackToAJapaneseFaceOnlyWhenAllowed) {
    // The second argument decides the fallback: without it an unknown face gives no file, with it
    // some file is chosen.
    EXPECT_TRUE(host::find_face("No Such Face Anywhere", false).file.empty());
    EXPECT_FALSE(host::find_face("No Such Face Anywhere", true).file.empty());
    // A font made from an unknown face still exists and draws ink, so font creation takes the
    // fallback path.
    host::FontPtr font = make_font("存在しない書体", -12);
    ASSERT_TRUE(font);
    Canvas canvas;
    EXPECT_GT(host::text_out(canvas.view(), *font, 0, 0, host::sjis("あ"), 2), 0);
    EXPECT_GT(canvas.ink(), 0);
}

TEST(FontRaster, TextCellIsOpaqueAndInkIsBinary) {
    host::FontPtr font = make_font("ＭＳ Ｐゴシック", -12);
    ASSERT_TRUE(font);
    const host::FontInfo info = host::font_info(*font);
    Canvas canvas;
    const char* text = host::sjis("テスト文字");
    // The returned extent is the advance of the whole string and serves below as the cell's width.
    const int extent = host::text_out(canvas.view(), *font, 3, 1, text, std::strlen(text));
    ASSERT_GT(extent, 0);
    // The cell starts at row 1, where the text was drawn, and is ascent plus descent rows tall.
    const int cell_bottom = 1 + info.ascent + info.descent;
    ASSERT_LE(cell_bottom, Canvas::kHeight);
    for (int y = 0; y < Canvas::kHeight; ++y) {
        // The loop runs to the pitch, not the width, so the guard columns are checked as well.
        for (int x = 0; x < Canvas::kPitch; ++x) {
            // Inside the cell every byte must be 0 or kTextInk: the background is filled in and no
            // grey levels appear.
            const bool in_cell = x >= 3 && x < 3 + extent && y >= 1 && y < cell_bottom;
            const std::uint8_t v = canvas.at(x, y);
            if (in_cell) {
                ASSERT_TRUE(v == 0 || v == host::kTextInk) << x << "," << y << " = " << int(v);
            } else {
                ASSERT_EQ(v, 7) << x << "," << y;  // outside the cell nothing changes
            }
        }
    }
    // More than 20 inked pixels shows the text was really drawn, not only its background.
    EXPECT_GT(canvas.ink(), 20);
}

TEST(FontRaster, BaselineSitsAtTheAscentBelowTheCellTop) {
    host::FontPtr font = make_font("ＭＳ Ｐゴシック", -16);
    ASSERT_TRUE(font);
    const host::FontInfo info = host::font_info(*font);
    Canvas canvas;
    // Capitals stand on the baseline; 'g' hangs below it.
    host::text_out(canvas.view(), *font, 0, 0, "HE", 2);
    // Drawn at y = 0, capitals end on row ascent - 1, so the baseline lies just below that row;
    // their first ink row is below row 0.
    EXPECT_EQ(canvas.last_ink_row(), info.ascent - 1);
    EXPECT_GT(canvas.first_ink_row(), 0);
    Canvas low;
    host::text_out(low.view(), *font, 0, 0, "g", 1);
    // The descender of 'g' reaches below the baseline yet stays inside the ascent plus descent
    // rows.
    EXPECT_GT(low.last_ink_row(), info.ascent - 1);
    EXPECT_LT(low.last_ink_row(), info.ascent + info.descent);
}

TEST(FontRaster, MessageFontInksOnlyTheTopSixteenRows) {
    // At both message sizes, kanji, kana, punctuation and full-width descenders leave rows 16 and
    // 17 of the canvas blank.
    for (int height : {-12, -14}) {
        SCOPED_TRACE(height);
        host::FontPtr font = make_font("ＭＳ Ｐゴシック", height);
        ASSERT_TRUE(font);
        Canvas canvas;
        const char* text = host::sjis("漢字かなカナ、。「」ｇｊｙ（）");
        host::text_out(canvas.view(), *font, 0, 0, text, std::strlen(text));
        EXPECT_GE(canvas.first_ink_row(), 0);
        EXPECT_LT(canvas.last_ink_row(), 16);
    }
}

TEST(FontRaster, MissingCharacterDrawsTheMissingGlyph) {
    host::FontPtr font = make_font("ＭＳ Ｐゴシック", -14);
    ASSERT_TRUE(font);
    Canvas canvas;
    // 0x85 0x40 is unassigned in Shift-JIS: no face has a glyph for what it converts to.
    EXPECT_GT(host::text_out(canvas.view(), *font, 0, 0, "\x85\x40", 2), 0);
    // Ink on the canvas shows a replacement glyph is drawn rather than nothing.
    EXPECT_GT(canvas.ink(), 0);
}

TEST(FontRaster, DrawingIsClippedToTheCanvas) {
    host::FontPtr font = make_font("ＭＳ Ｐゴシック", -16);
    ASSERT_TRUE(font);
    const char* text = host::sjis("はみ出す文字列はみ出す文字列");
    // x = -30 starts left of the canvas, 150 and 195 run past its right edge; y = -6 starts above
    // the top row and y = 10 runs past the bottom.
    for (int x : {-30, 150, 195}) {
        for (int y : {-6, 10}) {
            SCOPED_TRACE(x);
            SCOPED_TRACE(y);
            Canvas canvas;
            host::text_out(canvas.view(), *font, x, y, text, std::strlen(text));
            // Only the guard columns are checked: any drawing past the width would land in them.
            for (int row = 0; row < Canvas::kHeight; ++row) {
                for (int col = Canvas::kWidth; col < Canvas::kPitch; ++col)
                    ASSERT_EQ(canvas.at(col, row), 7);
            }
        }
    }
}

TEST(FontRaster, ProportionalFaceGivesNarrowCharactersLessRoom) {
    host::FontPtr font = make_font("ＭＳ Ｐゴシック", -14);
    ASSERT_TRUE(font);
    // An empty canvas is enough for measuring, because text_out still returns the advance.
    const host::TextCanvas none{};
    EXPECT_LT(host::text_out(none, *font, 0, 0, "iiii", 4),
              host::text_out(none, *font, 0, 0, "WWWW", 4));
    // An empty string advances nothing.
    EXPECT_EQ(host::text_out(none, *font, 0, 0, "", 0), 0);
}

}  // namespace
