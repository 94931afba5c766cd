/*
 * Measures the glyph-strip fonts into per-frame width tables, then draws with them and with the
 * large sheet font into the back buffer. The frame-rate label advances by the measured
 * small-alphabet widths, so measure_glyph_widths must run before the label is drawn. The large
 * font draws a character by placing its whole sheet so that the character's cell lands at the pen
 * position, clipped to that cell, and the advance table decides how far the pen moves.
 * draw_large_text walks single- and double-byte text with it, line by line.
 */
#include "text/bitmap_font.h"

#include <cstring>

#include "core/frame_rate.h"
#include "host/sjis.h"
#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/index_image.h"
#include "render/pixel_math.h"
#include "render/scene_images.h"

WidthTable g_width_alf;
WidthTable g_width_alf_s;
WidthTable g_width_kana;
LargeFont g_large_font;

namespace {

constexpr int kFrameRateLeft = 4;
constexpr int kFrameRateTop = 580;
constexpr int kFrameRateLabelTop = 578;
constexpr int kDigitAdvance = 7;
constexpr int kFirstDigitGlyph = 36;
constexpr int kMinusGlyph = 47;
constexpr int kLetterGlyphs = 52;
constexpr int kLetterPull = 2;

constexpr int kHeadlineLeft = 324;
constexpr int kHeadlineTop = 60;

// The symbols after the 52 letters of the small alphabet; the last is the half-width middle dot.
constexpr unsigned char kSmallSymbols[] = {'!', '%', '&', '\'', '(', ')', '=', '[',
                                           ']', '?', '/', '+',  '-', '.', ':', 0xA5};
static_assert(kLetterGlyphs + sizeof kSmallSymbols == kSmallAlphabetGlyphs);

// Converted once, before any frame is measured.
const char* const kHeadline = host::sjis("【 公式ベンチマークテスト 】");

bool has_glyph(const CV12HF& font, int glyph) {
    return font.loaded() && glyph >= 0 && glyph < font.frame_count();
}

void draw_glyph(const CV12HF& font, int glyph, int x, int y) {
    if (!has_glyph(font, glyph) || g_back_buffer_surface.pixels == nullptr) return;
    draw_frame(font, static_cast<std::uint32_t>(glyph), g_back_buffer_surface,
               g_back_buffer_surface, x, y);
}

// Entries are bytes, so each sum wraps modulo 256.
void add(WidthTable& t, int first, int last, int delta) {
    for (int i = first; i <= last; ++i)
        t.entries.data[i] = static_cast<std::uint8_t>(t.entries.data[i] + delta);
}

}  // namespace

int measure_font_widths(const CV12HF& font, WidthTable& table, int offset) {
    if (!font.loaded()) return 0;
    const int frames = font.frame_count();
    // The cell is frame 0: a font without frames has nothing to measure against.
    if (frames < kMeasuredGlyphsNeeded) return -1;
    // Every frame is decoded into a work image the size of frame 0.
    const V12Frame cell = font.frame(0);
    IndexImage work;
    if (allocate_index_image(work, cell.width, cell.height) != 0) return -1;
    if (table.entries.allocate(frames) != 0) return -1;
    const IndexSurface canvas = surface_of_index_image(work);
    for (int i = 0; i < frames; ++i) {
        // Refilled before each frame so nothing of the previous glyph remains; the scan below
        // counts any byte other than 0xFF as ink.
        fill_index_image(work);
        decode_frame_indices(font, static_cast<std::uint32_t>(i), canvas);
        int last = -1;
        // Scans columns from the right and stops at the first one holding ink. A glyph whose
        // rightmost ink is in column 7 gets 7 + offset; a blank frame leaves last at -1 and gets
        // offset - 1.
        for (int column = canvas.width - 1; column >= 0 && last < 0; --column) {
            for (int row = 0; row < canvas.height; ++row) {
                if (canvas.pixels[static_cast<std::size_t>(row) * canvas.width + column] != 0xFF) {
                    last = column;
                    break;
                }
            }
        }
        table.entries.data[i] = static_cast<std::uint8_t>(last + offset);
    }
    release_index_image(work);
    return 0;
}

namespace {

// A font that is not loaded is left alone; a loaded one must hold every frame its measuring
// and its adjustments read.
bool has_frames_for_measuring(const CV12HF& font, int needed) {
    return !font.loaded() || font.frame_count() >= needed;
}

}  // namespace

int measure_glyph_widths() {
    // Checked before anything is measured, so that a damaged font leaves every table as it was.
    if (!has_frames_for_measuring(g_font_kana, kKanaGlyphsNeeded) ||
        !has_frames_for_measuring(g_font_alf, kMeasuredGlyphsNeeded) ||
        !has_frames_for_measuring(g_font_alf_s, kSmallAlphabetGlyphsNeeded)) {
        return -1;
    }

    if (measure_font_widths(g_font_kana, g_width_kana, 0) != 0) return -1;
    if (g_font_kana.loaded()) {
        // All kana entries 0-86 gain 1 and entry 84 is then taken back down; entries 63 and 86 are
        // then set outright, replacing their measurement.
        add(g_width_kana, 0, 86, 1);
        add(g_width_kana, 84, 84, -1);
        g_width_kana.entries.data[63] = 10;
        g_width_kana.entries.data[86] = 14;
    }

    if (measure_font_widths(g_font_alf, g_width_alf, 2) != 0) return -1;

    if (measure_font_widths(g_font_alf_s, g_width_alf_s, 1) != 0) return -1;
    if (g_font_alf_s.loaded()) {
        // By glyph_index_for's mapping, lowercase a-z (26-51) gain 1, G, M, N, W, Y and Z lose 1,
        // and T and V lose 2, all on top of the measuring offset of 1.
        add(g_width_alf_s, 26, 51, 1);
        for (int i : {6, 12, 13, 24, 22, 25}) add(g_width_alf_s, i, i, -1);
        for (int i : {19, 21}) add(g_width_alf_s, i, i, -2);
    }
    return 0;
}

int glyph_index_for(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return 26 + (c - 'a');
    for (int i = 0; i < static_cast<int>(sizeof kSmallSymbols); ++i) {
        if (kSmallSymbols[i] == c) return kLetterGlyphs + i;
    }
    return -1;
}

int draw_frame_rate_number() {
    // Decimal digits as itoa writes them (a minus sign for a negative int), without formatting.
    const std::int32_t value = static_cast<std::int32_t>(g_frame_rate_value);
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    int glyphs[11];
    int count = 0;
    do {
        glyphs[count++] = kFirstDigitGlyph + static_cast<int>(magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // Glyphs are gathered least significant first with the sign last, then drawn from the end. For
    // -25, glyphs 47, 38 and 41 are drawn at x 4, 11 and 18, and 25 is returned.
    if (value < 0) glyphs[count++] = kMinusGlyph;

    int x = kFrameRateLeft;
    for (int i = count - 1; i >= 0; --i) {
        draw_glyph(g_font_num, glyphs[i], x, kFrameRateTop);
        x += kDigitAdvance;
    }
    return x;
}

int draw_frame_rate_label(int x) {
    for (const char* p = "Fps"; *p != '\0'; ++p) {
        const int i = glyph_index_for(static_cast<unsigned char>(*p));
        if (i < 0) continue;
        // Letters are pulled 2 pixels left before drawing. 'F' is glyph 5, 'p' 41 and 's' 44, so
        // all three are pulled, and each then advances by its measured width.
        if (i < kLetterGlyphs) x -= kLetterPull;
        draw_glyph(g_font_alf_s, i, x, kFrameRateLabelTop);
        x += g_width_alf_s[i];
    }
    return x;
}

void apply_large_font_settings() {
    // Codes have the lead byte low and the trail byte high, as draw_large_char builds them, so
    // 0x4081 is the byte pair 0x81, 0x40.
    g_large_font.advances[0x20] = 8;
    g_large_font.advances[0x4081] = 16;  // full-width space
    g_large_font.advances[0x4581] = 8;   // middle dot
}

int draw_large_char(const char* p, int x, int y, const Surface& destination, const Rect& clip) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    LargeFont& font = g_large_font;
    if (b0 == '\n') {
        font.last_advance = 0;
        return 0;
    }
    if (b0 == ' ') {
        font.last_advance = font.advances[0x20];
        return 0;
    }
    // Bytes 0x21-0x7F and 0xA1-0xDF stand alone; any other byte is taken as a lead byte with p[1]
    // as its trail.
    const bool single = (b0 >= 0x21 && b0 <= 0x7F) || (b0 >= 0xA1 && b0 <= 0xDF);
    const int code = single ? b0 : b0 | (static_cast<unsigned char>(p[1]) << 8);
    const int extra = single ? 0 : 1;
    font.last_advance = font.advances[code];
    // The advance is recorded before this return, so the caller still moves the pen by it.
    if (code == 0x4081) return 1;  // full-width space: advance only
    if (destination.pixels == nullptr || !font.glyphs.loaded()) return extra;

    Rect cell{x, y, kLargeCellSize, kLargeCellSize};
    clip_rect(cell, clip);
    if (cell.width <= 0 || cell.height <= 0) return extra;
    Surface cell_clip;
    cell_clip.x = cell.x;
    cell_clip.y = cell.y;
    cell_clip.width = cell.width;
    cell_clip.height = cell.height;
    // The sheet holds 1500 cells per column and is offset so the character's cell sits at (x, y).
    // Code 0x4581 (17793) is column 11, row 1293, so the sheet goes to (x - 220, y - 25860) and
    // only the clipped cell shows.
    const int sheet_x = x - kLargeCellSize * (code / kLargeCellsPerColumn);
    const int sheet_y = y - kLargeCellSize * (code % kLargeCellsPerColumn);
    draw_frame(font.glyphs, 0, destination, cell_clip, sheet_x, sheet_y);
    return extra;
}

int draw_large_text(const char* text, int left, int top) {
    Rect whole{0, 0, g_back_buffer_surface.width, g_back_buffer_surface.height};
    int x = left;
    int y = top;
    const char* p = text;
    while (*p != '\0') {
        // A line feed at the very end stops the text without starting a new line; otherwise y
        // moves down by line_height and x returns to left.
        if (*p == '\n') {
            ++p;
            if (*p == '\0') break;
            y += g_large_font.line_height;
            x = left;
            continue;
        }
        const int n = draw_large_char(p, x, y, g_back_buffer_surface, whole);
        // The pen moves even for clipped or undrawn characters, because the advance is set before
        // any drawing check.
        x += g_large_font.last_advance;
        // A lead byte cut off by the terminator ends the text rather than stepping past it.
        if (n == 1 && p[1] == '\0') break;
        p += n + 1;
    }
    return x;
}

int draw_large_line() {
    return draw_large_text(kHeadline, kHeadlineLeft, kHeadlineTop);
}
