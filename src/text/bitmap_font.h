// Bitmap fonts out of the archive: the glyph-strip fonts (one glyph per frame) with their
// measured widths, and the large font (one sheet of 20 x 20 cells and an advance per code).
#pragma once

#include <cstdint>

#include "core/owned_buffer.h"
#include "render/surface.h"
#include "render/v12_image.h"

// One advance per frame of a glyph-strip font, measured at start-up.
struct WidthTable {
    OwnedBuffer entries;
    int count() const { return entries.data != nullptr ? entries.size : 0; }
    // Entries past the table read 0.
    std::uint8_t operator[](int i) const {
        return i >= 0 && i < count() ? entries.data[i] : std::uint8_t{0};
    }
};
extern WidthTable g_width_alf;
extern WidthTable g_width_alf_s;
extern WidthTable g_width_kana;

// Measuring takes the cell from frame 0; the adjustments after measuring write these entries.
// A font with fewer frames cannot be used.
inline constexpr int kMeasuredGlyphsNeeded = 1;
inline constexpr int kKanaGlyphsNeeded = 87;           // entries 0-86
inline constexpr int kSmallAlphabetGlyphsNeeded = 52;  // the letters, entries 0-51
// Letters and symbols of the small alphabet; the symbols are drawn only when the font has them.
inline constexpr int kSmallAlphabetGlyphs = 68;

// 0, or -1 (out of memory, or a font with too few frames for its measuring or adjustments;
// the tables are then left as they were).
int measure_glyph_widths();
// Measures one font into its table: the last inked column plus offset, per frame. A font
// without data leaves the table as it is. 0, or -1 (out of memory, or a loaded font without
// frames).
int measure_font_widths(const CV12HF& font, WidthTable& table, int offset);

// Glyph of the small alphabet font for a byte, or -1.
int glyph_index_for(unsigned char c);

// The frame-rate overlay, drawn into the back buffer: the number at (4, 580), returning the x
// after its last digit, and "Fps" from x, returning the x after the label.
int draw_frame_rate_number();
int draw_frame_rate_label(int x);

inline constexpr int kLargeCellSize = 20;
inline constexpr int kLargeCellsPerColumn = 1500;
inline constexpr int kLargeAdvanceCount = 65536;

struct LargeFont {
    CV12HF glyphs;  // frame 0 holds every cell
    std::uint8_t advances[kLargeAdvanceCount] = {};
    int line_height = 17;
    int last_advance = 0;
};
extern LargeFont g_large_font;

// The fixed advances of space (8), full-width space (16) and middle dot (8), written over the
// loaded advance table.
void apply_large_font_settings();
// Draws the character at p with its cell's top-left at (x, y), clipped to clip; sets the last
// advance. Returns the extra bytes the character used: 1 for double-byte characters, else 0.
int draw_large_char(const char* p, int x, int y, const Surface& destination, const Rect& clip);
// Draws text into the back buffer from (left, top), a line feed starting a new line 17 rows
// down. Returns the x after the last character.
int draw_large_text(const char* text, int left, int top);
// The title headline at (324, 60); the x after its last character.
int draw_large_line();
