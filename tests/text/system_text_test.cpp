// System-font text: the four fonts, prerendered lines, composing a line with its shadow at every
// clip, and message lines cut at a character boundary.
#include "text/system_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sjis.h"
#include "png_io.h"
#include "render/raw_image.h"
#include "render/scene_images.h"
#include "render/text_line.h"

namespace {

// Text colour passed to every composite and draw call; the tests find drawn text by counting
// pixels equal to it.
constexpr std::uint16_t kInk = 0x7FFD;
// Shadow colour, kept different from kInk so that text and shadow pixels can be told apart where
// they touch.
constexpr std::uint16_t kShadow = 0x1CC5;

// --- compositing a line bitmap (no fonts involved) --------------------------------------------

// An 800 x 16 line bitmap with chosen ink, and a destination with a guard row below its height.
struct Composite {
    // Source line bitmap of 800 bytes per row and 16 rows, matching the stride and size that run()
    // passes to composite_text_line; non-zero bytes are ink.
    std::vector<std::uint8_t> line = std::vector<std::uint8_t>(800 * 16, 0);
    int width, height;
    std::vector<std::uint16_t> pixels;
    // Allocates one row more than height. The row at index height is a guard: any non-zero pixel
    // there means the compositor wrote past the surface's bottom.
    Composite(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * (h + 1), 0) {}
    // Marks source pixel (x, y) as inked; x must be below 800 and y below 16 to stay inside line.
    void ink(int x, int y) { line[static_cast<std::size_t>(y) * 800 + x] = 0xFF; }
    // The last field is width * 2, the byte length of one row of 16-bit pixels; the guard row lies
    // outside the reported height.
    Surface surface() {
        return Surface{pixels.data(), 0, 0, width, height, static_cast<std::uint32_t>(width * 2)};
    }
    // Composites the whole 800 x 16 line at (x, y) in kInk; the tests pass -1 for shadow when they
    // expect no shadow pixels at all.
    void run(int x, int y, int shadow) {
        composite_text_line(line.data(), 800, 800, 16, surface(), x, y, kInk, shadow);
    }
    std::uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Scans only width * height pixels, so anything on the guard row is not counted.
    int count(std::uint16_t v) const {
        int n = 0;
        for (int i = 0; i < width * height; ++i) n += pixels[static_cast<std::size_t>(i)] == v;
        return n;
    }
    bool guard_row_clean() const {
        for (int x = 0; x < width; ++x)
            if (at(x, height) != 0) return false;
        return true;
    }
};

// At y = -4, source rows 0-3 fall above the surface and rows 4-15 land on destination rows 0-11
// with their columns unchanged, giving 12 inked pixels.
TEST(CompositeTextLine, LineAboveTheTopShowsOnlyItsLowerRows) {
    Composite c(40, 30);
    for (int r = 0; r < 16; ++r) c.ink(r, r);  // diagonal: row r inked in column r
    c.run(0, -4, -1);
    EXPECT_EQ(c.count(kInk), 12);
    for (int r = 4; r < 16; ++r) EXPECT_EQ(c.at(r, r - 4), kInk) << r;
}

TEST(CompositeTextLine, LineNearTheBottomShowsOnlyItsTopRows) {
    Composite c(40, 30);
    for (int r = 0; r < 16; ++r) c.ink(r, r);
    // At y = 20 on a 30-row surface, only source rows 0-9 fit, on destination rows 20-29; rows
    // 10-15 would reach the guard row and beyond.
    c.run(0, 30 - 10, -1);
    EXPECT_EQ(c.count(kInk), 10);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(c.at(r, 20 + r), kInk) << r;
    EXPECT_TRUE(c.guard_row_clean());
}

TEST(CompositeTextLine, LeftClipSkipsSourceColumns) {
    Composite c(40, 30);
    c.ink(5, 0);
    c.ink(2, 1);
    // At x = -3, destination column c reads source column c + 3: source (5, 0) lands at column 2,
    // and source (2, 1) would land at column -1, so it is dropped.
    c.run(-3, 0, -1);
    EXPECT_EQ(c.at(2, 0), kInk);
    EXPECT_EQ(c.count(kInk), 1);  // column 2 of the source lies left of the destination
}

// Source column 19 on a 20-wide surface is drawn only when there is no shadow; column 17 is drawn
// either way, and its shadow appears at (18, 3) when one is asked for.
TEST(CompositeTextLine, RightmostColumnIsDrawnOnlyWithoutShadow) {
    for (int shadow : {-1, static_cast<int>(kShadow)}) {
        SCOPED_TRACE(shadow);
        Composite c(20, 10);
        c.ink(19, 2);
        c.ink(17, 2);
        c.run(0, 0, shadow);
        EXPECT_EQ(c.at(19, 2), shadow < 0 ? kInk : 0);
        EXPECT_EQ(c.at(17, 2), kInk);
        EXPECT_EQ(c.at(18, 3), shadow < 0 ? 0 : kShadow);
    }
}

TEST(CompositeTextLine, ShadowFallsOneDownOneRightAndTextCoversIt) {
    Composite c(20, 10);
    c.ink(0, 0);
    c.ink(1, 1);
    // Drawn at (2, 3), source (0, 0) inks (2, 3) and source (1, 1) inks (3, 4); the shadow of the
    // first would also fall on (3, 4) but text wins, so only (4, 5) carries shadow.
    c.run(2, 3, kShadow);
    EXPECT_EQ(c.at(2, 3), kInk);
    EXPECT_EQ(c.at(3, 4), kInk);  // the first pixel's shadow is covered by the second pixel
    EXPECT_EQ(c.at(4, 5), kShadow);
    EXPECT_EQ(c.count(kShadow), 1);
}

TEST(CompositeTextLine, LastRowGetsTextColourAndNoShadowBelow) {
    Composite c(20, 10);
    c.ink(5, 0);
    c.ink(8, 0);
    c.ink(8, 1);  // falls below the surface
    // At y = 9 on a 10-row surface only source row 0 fits. The shadows of (5, 0) and (8, 0) would
    // fall on row 10, the guard row, so no shadow appears and (6, 9) stays empty.
    c.run(0, 9, kShadow);
    EXPECT_EQ(c.at(5, 9), kInk);
    EXPECT_EQ(c.at(6, 9), 0);
    EXPECT_EQ(c.at(8, 9), kInk);
    EXPECT_EQ(c.count(kShadow), 0);
    EXPECT_TRUE(c.guard_row_clean());
}

TEST(CopyMessageLine, LongLinesAreCutAtACharacterBoundary) {
    std::string doubles;
    // 150 two-byte characters make 300 bytes. Character boundaries fall on even bytes, so the cut
    // is at 254; with "a" in front they fall on odd bytes and the cut is at 255.
    for (int i = 0; i < 150; ++i) doubles += host::sjis("あ");
    const struct {
        const char* name;
        std::string text;
        std::size_t expected;
    } cases[] = {
        {"short", "abc", 3},
        {"exactly 255 single bytes", std::string(255, 'x'), 255},
        {"300 single bytes", std::string(300, 'x'), 255},
        {"double-byte characters straddling byte 255", doubles, 254},
        {"one single byte, then double-byte characters", "a" + doubles, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks read out[n] with n up to 255, so the buffer must hold more than 255 bytes;
        // the '#' fill shows that the terminator at out[n] was really written.
        char out[kMessageLineBytes];
        std::memset(out, '#', sizeof out);
        // Takes the source as a begin/end pair and returns the number of bytes copied, not
        // counting the terminating zero.
        const std::size_t n = copy_message_line(c.text.data(), c.text.data() + c.text.size(), out);
        EXPECT_EQ(n, c.expected);
        EXPECT_EQ(out[n], '\0');
        EXPECT_EQ(std::string(out, n), c.text.substr(0, n));
    }
}

// --- with the system faces ------------------------------------------------------------------

class SystemTextTest : public ::testing::Test {
  protected:
    // Runs once per suite: the fonts and the 640 x 400 message work surface are shared by every
    // SystemTextTest. draw_message_text leaves its rendering in that work surface, where the
    // helpers below read it back.
    static void SetUpTestSuite() {
        ASSERT_EQ(create_fonts(), 0);
        ASSERT_EQ(allocate_raw_image(g_message_work_surface, 640, 400), 0);
    }
    static void TearDownTestSuite() {
        free_fonts();
        free_text_lines();
        release_raw_image(g_message_work_surface);
    }

    // Rows of the work surface that hold any non-zero pixel.
    static std::vector<bool> work_rows_with_ink() {
        // Sized 400 to match the height of the work surface allocated in SetUpTestSuite.
        std::vector<bool> rows(400, false);
        const RawImage& w = g_message_work_surface;
        // pitch is in bytes, so halving it gives the row stride in 16-bit pixels.
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x)
                if (w.pixels[static_cast<std::size_t>(y) * (w.pitch / 2) + x] != 0) rows[y] = true;
        return rows;
    }
    static std::uint16_t work(int x, int y) {
        const RawImage& w = g_message_work_surface;
        return w.pixels[static_cast<std::size_t>(y) * (w.pitch / 2) + x];
    }
};

// Indices 0-3 each give a font, and 4 or -1 give null; the pixel sizes of faces 0 and 1 and the
// family names of faces 1 and 3 are pinned per platform.
TEST_F(SystemTextTest, FourFontsByIndex) {
    for (int i = 0; i < 4; ++i) EXPECT_NE(font_for_index(i), nullptr) << i;
    EXPECT_EQ(font_for_index(4), nullptr);
    EXPECT_EQ(font_for_index(-1), nullptr);
    EXPECT_EQ(host::font_info(*font_for_index(0)).pixel_size, 14);
    EXPECT_EQ(host::font_info(*font_for_index(1)).pixel_size, 12);
#ifdef _WIN32
    // Windows substitutes faces itself and reports the face the program asked for.
    EXPECT_EQ(host::font_info(*font_for_index(1)).family, "ＭＳ Ｐゴシック");
    EXPECT_EQ(host::font_info(*font_for_index(3)).family, "ＭＳ Ｐ明朝");
#else
    EXPECT_EQ(host::font_info(*font_for_index(1)).family, "IPAPGothic");
    EXPECT_EQ(host::font_info(*font_for_index(3)).family, "IPAPMincho");
#endif
}

TEST_F(SystemTextTest, PrerenderingDrawsIntoLineZeroOnly) {
    // The last valid index gives a string and one past the end gives null; at least one table
    // entry is an empty string.
    ASSERT_NE(prerendered_text(kPrerenderedTextCount - 1), nullptr);
    EXPECT_EQ(prerendered_text(kPrerenderedTextCount), nullptr);
    int empty = 0;
    for (int i = 0; i < kPrerenderedTextCount; ++i) empty += prerendered_text(i)[0] == '\0';
    EXPECT_GT(empty, 0);

    std::memset(g_text_lines[0].bits.get(), 0, 800 * 18);
    std::memset(g_text_lines[1].bits.get(), 0, 800 * 18);
    prerender_text_table();
    int line0 = 0, line1 = 0;
    for (int i = 0; i < 800 * 18; ++i) {
        line0 += g_text_lines[0].bits[i] != 0;
        line1 += g_text_lines[1].bits[i] != 0;
    }
    EXPECT_GT(line0, 0);
    EXPECT_EQ(line1, 0);
}

TEST_F(SystemTextTest, TextLineInksOnlyItsSixteenRowsInTextAndShadowColours) {
    std::vector<std::uint16_t> pixels(800 * 40, 0);
    const Surface target{pixels.data(), 0, 0, 800, 40, 1600};
    // The line is drawn at row 10. Text must stay in rows 10-25 and its shadow in rows 11-26, and
    // neither colour may appear anywhere else.
    draw_text_line(10, target, host::sjis("ゲームを開始します。ｇｙ"), kInk, kShadow, 1);
    int text = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 800; ++x) {
            const std::uint16_t p = pixels[static_cast<std::size_t>(y) * 800 + x];
            if (p == 0) continue;
            ASSERT_TRUE(p == kInk || p == kShadow) << x << "," << y;
            // Text in rows 10-25, its shadow at most one row further down.
            ASSERT_GE(y, 10);
            ASSERT_LE(y, p == kInk ? 25 : 26);
            if (p == kShadow) {
                // A shadow pixel always has text one up and one left of it, because the shadow is
                // that text pixel offset by one down and one right.
                EXPECT_EQ(pixels[static_cast<std::size_t>(y - 1) * 800 + x - 1], kInk)
                    << x << "," << y;
            } else {
                ++text;
                // The down-right neighbour of any text pixel is either its shadow or text that
                // covered the shadow.
                const std::uint16_t below = pixels[static_cast<std::size_t>(y + 1) * 800 + x + 1];
                EXPECT_TRUE(below == kInk || below == kShadow) << x << "," << y;
            }
        }
    }
    // More than 50 text pixels shows the line actually drew something, so the checks above are not
    // vacuous.
    EXPECT_GT(text, 50);
}

TEST_F(SystemTextTest, EmptyMiddleLineLeavesItsSixteenRowsBlank) {
    std::vector<std::uint16_t> pixels(640 * 400, 0);
    const Surface target{pixels.data(), 0, 0, 640, 400, 1280};
    // On the work surface, lines sit 16 rows apart: "A" fills rows 0-15, the empty line leaves
    // rows 16-31 blank, and "B" fills rows 32-47.
    draw_message_text(target, "A\n\nB", 0, 0);
    const std::vector<bool> rows = work_rows_with_ink();
    auto any = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            if (rows[y]) return true;
        return false;
    };
    EXPECT_TRUE(any(0, 16));
    EXPECT_FALSE(any(16, 32));
    EXPECT_TRUE(any(32, 48));
    EXPECT_FALSE(any(48, 400));
}

TEST_F(SystemTextTest, TrailingLineFeedDrawsNoFurtherLine) {
    std::vector<std::uint16_t> pixels(640 * 400, 0);
    const Surface target{pixels.data(), 0, 0, 640, 400, 1280};
    draw_message_text(target, "AB\n", 0, 0);
    const std::vector<bool> with_feed = work_rows_with_ink();
    // A snapshot of the work surface after drawing with the trailing feed; the same text without
    // the feed must leave identical contents.
    std::vector<std::uint16_t> first(g_message_work_surface.pixels,
                                     g_message_work_surface.pixels + 640 * 400);
    draw_message_text(target, "AB", 0, 0);
    EXPECT_EQ(std::vector<std::uint16_t>(g_message_work_surface.pixels,
                                         g_message_work_surface.pixels + 640 * 400),
              first);
    for (int y = 16; y < 400; ++y) EXPECT_FALSE(with_feed[y]) << y;
}

// Mixes s over d with weight w out of 256, per 5-bit channel: each channel is widened to 8 bits,
// both products are shifted down separately, and the sum is narrowed again. Example with w = 76, s
// channel 31 and d channel 0: s8 = 248, (248 * 76) >> 8 = 73, then 73 >> 3 = 9.
std::uint16_t blend(std::uint16_t d, std::uint16_t s, std::uint32_t w) {
    auto ch = [&](int shift) {
        const std::uint32_t s8 = ((s >> shift) & 31) << 3, d8 = ((d >> shift) & 31) << 3;
        return (((s8 * w) >> 8) + ((d8 * (256 - w)) >> 8)) >> 3;
    };
    return static_cast<std::uint16_t>((ch(10) << 10) | (ch(5) << 5) | ch(0));
}

TEST_F(SystemTextTest, MessageHasAFaintHaloLeftAndRightOfTheText) {
    constexpr std::uint16_t kBackground = 0x0C63;
    std::vector<std::uint16_t> pixels(640 * 400, kBackground);
    const Surface target{pixels.data(), 0, 0, 640, 400, 1280};
    const int x = 20, y = 30;
    draw_message_text(target, host::sjis("体験版の測定"), x, y);
    auto out = [&](int cx, int cy) {
        return pixels[static_cast<std::size_t>(cy + y) * 640 + cx + x];
    };
    int rows_checked = 0;
    for (int r = 0; r < 16; ++r) {
        int first = -1, last = -1;
        for (int c = 0; c < 640; ++c) {
            if (work(c, r) != 0) {
                if (first < 0) first = c;
                last = c;
            }
        }
        // Rows without ink keep first at -1 and are skipped, as are rows whose ink starts in
        // column 0 or 1.
        if (first < 2) continue;
        ++rows_checked;
        // Left edge: only the 0.3 blend reaches it; one further right the keyed copy wins.
        EXPECT_EQ(out(first, r), blend(kBackground, work(first, r), 76)) << "row " << r;
        EXPECT_EQ(out(first + 1, r), work(first, r)) << "row " << r;
        EXPECT_EQ(out(first - 1, r), kBackground) << "row " << r;
        // Right edge: only the 0.4 blend, two to the right of the last inked work pixel.
        EXPECT_EQ(out(last + 1, r), work(last, r)) << "row " << r;
        EXPECT_EQ(out(last + 2, r), blend(kBackground, work(last, r), 102)) << "row " << r;
        EXPECT_EQ(out(last + 3, r), kBackground) << "row " << r;
    }
    // More than five of the sixteen rows must qualify, so the edge checks above actually ran.
    EXPECT_GT(rows_checked, 5);
}

TEST_F(SystemTextTest, WithoutAWorkSurfaceNothingIsDrawn) {
    RawImage saved;
    // Puts a default-constructed RawImage's pixels into the work surface for the call. They are
    // swapped back before the check, so the suite's other tests keep the real buffer.
    std::swap(saved.pixels, g_message_work_surface.pixels);
    std::vector<std::uint16_t> pixels(64 * 64, 0);
    draw_message_text(Surface{pixels.data(), 0, 0, 64, 64, 128}, "A", 0, 0);
    std::swap(saved.pixels, g_message_work_surface.pixels);
    for (std::uint16_t p : pixels) ASSERT_EQ(p, 0);
}

// Renders the start prompt into a picture for a person to look at.
TEST_F(SystemTextTest, StartPromptPicture) {
    RawImage picture;
    ASSERT_EQ(allocate_raw_image(picture, 640, 400), 0);
    clear_raw_image(picture);
    const Surface target = surface_of_raw_image(picture);
    // A dark blue plate like the message window's, so that the halo shows.
    for (int i = 0; i < 640 * 400; ++i) picture.pixels[i] = 0x0008;
    draw_message_text(
        target,
        host::sjis("テスカーン公式ベンチマークテストを開始します！\nよろしいですか？\n"
                   "（測定には、６秒程かかります）"),
        24, 24);
    int text = 0;
    // Counts text-colour pixels in the finished picture; more than 300 shows the prompt was really
    // drawn.
    for (int i = 0; i < 640 * 400; ++i) text += picture.pixels[i] == kInk;
    EXPECT_GT(text, 300);

    RgbaImage png;
    png.width = 640;
    png.height = 400;
    png.rgba.resize(640 * 400 * 4);
    for (int i = 0; i < 640 * 400; ++i) {
        const std::uint16_t p = picture.pixels[i];
        // Splits RGB555 into 5-bit channels; shifting left by 3 and or-ing back the top 2 bits
        // spreads 0-31 over 0-255, so 31 becomes 248 | 7 = 255.
        const int channel[3] = {(p >> 10) & 31, (p >> 5) & 31, p & 31};
        for (int k = 0; k < 3; ++k)
            png.rgba[4 * i + k] = static_cast<std::uint8_t>((channel[k] << 3) | (channel[k] >> 2));
        png.rgba[4 * i + 3] = 255;
    }
    std::string error;
    const std::string path = std::string(TESKARN_BINARY_DIR) + "/start_prompt_text.png";
    // Where PNG output is unavailable, only the file is skipped; the pixel count above is still
    // checked.
    if (png_supported()) {
        EXPECT_TRUE(write_png(path, png, &error)) << error;
    }
    release_raw_image(picture);
}

}  // namespace
