// The system's own text drawing behind the rasteriser interface: the program's face names,
// binary ink in the rows a text line uses, the opaque cell, clipping.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/font_raster.h"

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

namespace {

// Converts to code page 932 bytes. With a length of -1 the first call counts the terminator, and
// the resize drops it: three characters give n = 4 and a 3-byte string.
std::string sjis(const wchar_t* text) {
    const int n = WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(932, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// Full-width face names, converted to Shift-JIS for the font request and to UTF-8 when the chosen
// family is checked.
const wchar_t kGothic[] = L"ＭＳ Ｐゴシック";
const wchar_t kMincho[] = L"ＭＳ Ｐ明朝";

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// The face the system chose answers to the requested name, in Japanese or in English.
void expect_face(const host::Font& font, const wchar_t* face) {
    const std::string family = host::font_info(font).family;
    // The face is matched by pointer, so callers pass kGothic or kMincho themselves; any other
    // pointer is checked against the Mincho English name.
    const std::string english = face == kGothic ? "MS PGothic" : "MS PMincho";
    EXPECT_TRUE(family == utf8(face) || family == english)
        << "the system has neither the face nor a substitute named so; it chose " << family;
}

host::FontPtr make_font(const wchar_t* face, int height) {
    host::LOGFONTA lf;
    lf.lfHeight = height;
    const std::string name = sjis(face);
    // The name is copied as Shift-JIS bytes, at most LF_FACESIZE - 1 of them.
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    return host::create_font_indirect(lf);
}

// A text line as the program has it (800 x 18), with guard bytes past its width.
struct Canvas {
    // A pitch of 808 leaves 8 guard bytes per row. Every byte starts at 7, which is neither
    // background nor ink, so any write outside the cell shows.
    static constexpr int kWidth = 800, kHeight = 18, kPitch = 808;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPitch * kHeight, 7);
    host::TextCanvas view() { return {bytes.data(), kWidth, kHeight, kPitch}; }
    std::uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(y) * kPitch + x]; }
    int ink_in_row(int y) const {
        int n = 0;
        for (int x = 0; x < kWidth; ++x) n += at(x, y) == host::kTextInk;
        return n;
    }
    int first_ink_row() const {
        for (int y = 0; y < kHeight; ++y)
            if (ink_in_row(y) > 0) return y;
        return -1;
    }
    int last_ink_row() const {
        for (int y = kHeight - 1; y >= 0; --y)
            if (ink_in_row(y) > 0) return y;
        return -1;
    }
};

TEST(GdiFontRaster, ProgramFacesDrawBinaryInkInTheLinesRowsOnAnOpaqueCell) {
    const struct {
        const wchar_t* face;
        int height;
    } cases[] = {{kGothic, -14}, {kGothic, -12}, {kMincho, -14}};
    const std::string text = sjis(L"テスト文字、漢字かな。ｇｊｙ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        host::FontPtr font = make_font(c.face, c.height);
        ASSERT_TRUE(font);
        expect_face(*font, c.face);
        const host::FontInfo info = host::font_info(*font);
        EXPECT_EQ(info.pixel_size, -c.height);
        Canvas canvas;
        // The text is drawn at (2, 1), so the checks below cover bytes on every side of the cell.
        const int extent = host::text_out(canvas.view(), *font, 2, 1, text.data(), text.size());
        ASSERT_GT(extent, 0);
        // The opaque cell spans rows 1 up to, but not including, 1 + ascent + descent. With an
        // ascent of 12 and a descent of 3 those are rows 1 to 15.
        const int cell_bottom = 1 + info.ascent + info.descent;
        ASSERT_LE(cell_bottom, Canvas::kHeight);
        int ink = 0;
        for (int y = 0; y < Canvas::kHeight; ++y) {
            for (int x = 0; x < Canvas::kPitch; ++x) {
                const std::uint8_t v = canvas.at(x, y);
                // Inside the cell each byte is either background (0) or ink, with no grey levels
                // between them.
                if (x >= 2 && x < 2 + extent && y >= 1 && y < cell_bottom) {
                    ASSERT_TRUE(v == 0 || v == host::kTextInk) << x << "," << y << " = " << int(v);
                    ink += v == host::kTextInk;
                } else {
                    ASSERT_EQ(v, 7) << x << "," << y;  // outside the cell nothing changes
                }
            }
        }
        // Guards against a draw that fills the cell but puts no glyphs in it.
        EXPECT_GT(ink, 100);
        // A message line composites its top 16 rows: the text is inside them.
        EXPECT_GE(canvas.first_ink_row(), 1);
        EXPECT_LT(canvas.last_ink_row(), 16);
        // Capitals stand on the baseline, which is the ascent below the cell top.
        Canvas caps;
        host::text_out(caps.view(), *font, 0, 0, "HE", 2);
        // Drawn at y 0, the baseline falls at row ascent, so the lowest row of the capitals is
        // ascent - 1.
        EXPECT_EQ(caps.last_ink_row(), info.ascent - 1);
    }
}

TEST(GdiFontRaster, GothicAndMinchoAreDifferentProportionalFaces) {
    host::FontPtr gothic = make_font(kGothic, -14);
    host::FontPtr mincho = make_font(kMincho, -14);
    ASSERT_TRUE(gothic);
    ASSERT_TRUE(mincho);
    expect_face(*gothic, kGothic);
    expect_face(*mincho, kMincho);
    const std::string text = sjis(L"永字八法の書体見本");
    Canvas a, b;
    host::text_out(a.view(), *gothic, 0, 0, text.data(), text.size());
    host::text_out(b.view(), *mincho, 0, 0, text.data(), text.size());
    int different = 0;
    // Guard bytes are 7 in both canvases, so only the glyph shapes count here.
    for (std::size_t i = 0; i < a.bytes.size(); ++i) different += a.bytes[i] != b.bytes[i];
    EXPECT_GT(different, 50);
    // An empty canvas only measures: the returned extents show that the face is proportional, and
    // that empty text is 0 wide.
    const host::TextCanvas none{};
    EXPECT_LT(host::text_out(none, *gothic, 0, 0, "iiii", 4),
              host::text_out(none, *gothic, 0, 0, "WWWW", 4));
    EXPECT_EQ(host::text_out(none, *gothic, 0, 0, "", 0), 0);
}

TEST(GdiFontRaster, ClippedTextIsTheVisiblePartOfTheWholeText) {
    host::FontPtr font = make_font(kGothic, -16);
    ASSERT_TRUE(font);
    const std::string text = sjis(L"はみ出す文字列はみ出す文字列はみ出す文字列");
    Canvas whole;  // the text at the origin, nothing cut
    const int extent = host::text_out(whole.view(), *font, 0, 0, text.data(), text.size());
    // An extent between 100 and 700 makes x 700 and 795 cut the text on the right, and x -30 cut
    // it on the left.
    ASSERT_GT(extent, 100);
    ASSERT_LT(extent, 700);
    for (int x : {-30, 700, 795}) {
        for (int y : {-6, 10}) {
            SCOPED_TRACE(x);
            SCOPED_TRACE(y);
            Canvas canvas;
            EXPECT_EQ(host::text_out(canvas.view(), *font, x, y, text.data(), text.size()), extent);
            for (int row = 0; row < Canvas::kHeight; ++row) {
                for (int col = 0; col < Canvas::kPitch; ++col) {
                    // These map a canvas pixel back to the whole text. With x = -30, column 0
                    // takes whole column 30. With y = 10, rows 10 to 17 take whole rows 0 to 7,
                    // and rows above them stay 7.
                    const int sx = col - x, sy = row - y;
                    // Columns past 800 are guard bytes and stay 7 even where the text runs on.
                    const bool inside = col < Canvas::kWidth && sx >= 0 && sx < extent && sy >= 0 &&
                                        sy < Canvas::kHeight;
                    const std::uint8_t want = inside ? whole.at(sx, sy) : 7;
                    ASSERT_EQ(canvas.at(col, row), want) << col << "," << row;
                }
            }
        }
    }
}

// A face name that fills its 32 bytes without a terminator is read to its end and no further:
// the description sits at the end of the readable memory, an unreadable page right after it.
TEST(GdiFontRaster, FaceNameIsReadWithinItsField) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    // Two pages are reserved. The second becomes unreadable, and the LOGFONTA is placed to end
    // exactly at the boundary, so a read one byte past lfFaceName faults.
    auto* block = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(block, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(block + page, page, PAGE_NOACCESS, &old));
    auto* lf = new (block + page - sizeof(host::LOGFONTA)) host::LOGFONTA;
    lf->lfHeight = 16;
    std::memset(lf->lfFaceName, 'A', sizeof lf->lfFaceName);  // no terminator
    host::FontPtr font = host::create_font_indirect(*lf);
    EXPECT_NE(font, nullptr);
    VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace
