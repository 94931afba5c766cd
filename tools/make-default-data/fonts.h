// The bitmap fonts: glyph-strip fonts (one glyph per frame) and the large font sheet with its
// advance table, rendered from the IPA faces with a baked dark outline.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"
#include "face.h"
#include "render/v12_encode.h"

namespace mdd {

struct FontStyle {
    Rgb outline, fill_top, fill_bottom;
};

// 16 bands from the top of the cell to the bottom, each a ramp of 16 steps from the outline
// colour to the fill colour of that band: index = band * 16 + step.
V12Palette glyph_palette(const FontStyle& style);

struct StripFont {
    int pixel_size;
    int cell_width, cell_height;
    int pen_x, baseline;
    std::vector<char32_t> glyphs;  // one per frame; 0 leaves the frame empty
};

// A V12 file with one cell-sized frame per glyph; empty if the encoder refuses.
std::vector<std::uint8_t> make_strip_font(Face& face, const StripFont& font, const FontStyle& style,
                                          std::vector<V12EncodeFrame>* frames_out = nullptr);

inline constexpr int kLargeCell = 20;
inline constexpr int kLargeColumn = 1500;
inline constexpr int kLargeSheetWidth = kLargeCell * 44;  // codes up to 0xFCFC
inline constexpr int kLargeSheetHeight = kLargeCell * kLargeColumn;

struct LargeFont {
    std::vector<std::uint8_t> v12;
    std::vector<std::uint8_t> advances;  // 65536 entries
    int glyph_count = 0;
};

// Character code of the large font for a CP932 character: single bytes stand for themselves,
// double-byte characters are lead | trail << 8.
std::vector<std::uint16_t> cp932_codes();
char32_t code_point_of(std::uint16_t code);

// With `sheet_out`, also hands back the glyph sheet as painted.
LargeFont make_large_font(Face& face, const FontStyle& style, V12EncodeFrame* sheet_out = nullptr);

}  // namespace mdd
