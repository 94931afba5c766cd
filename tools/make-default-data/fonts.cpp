/*
 * Renders glyphs from a Face into palette-indexed V12 frames with a dark outline baked in.
 * draw_cell places one glyph into a cell of an index and opacity plane and serves both builders:
 * make_strip_font gives each glyph its own frame, while make_large_font packs every drawable CP932
 * character into one tall sheet at a slot derived from its code and records per-code advances.
 * glyph_palette builds the palette the indices point into, so its band and step layout must match
 * draw_cell's.
 */
#include "fonts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/sjis.h"
#include "sprite.h"

namespace mdd {
namespace {

// 16 bands of 16 steps give exactly 256 indices, the range of an 8-bit index.
constexpr int kBands = 16;
constexpr int kSteps = 16;

// Writes one glyph into a cell of an index/opacity plane: the fill's coverage picks the ramp
// step, a one-pixel rounded dilation of it is the outline, and anything outside is clear.
void draw_cell(const GlyphBitmap& g, int pen_x, int baseline, int cell_w, int cell_h,
               std::uint8_t* indices, std::uint8_t* opaque, int stride) {
    // Glyph coverage is first copied into a cell-sized buffer, dropping pixels that fall outside
    // the cell.
    std::vector<float> fill(static_cast<std::size_t>(cell_w) * cell_h, 0.0f);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            int cx = pen_x + g.left + x, cy = baseline - g.top + y;
            if (cx < 0 || cy < 0 || cx >= cell_w || cy >= cell_h) continue;
            fill[static_cast<std::size_t>(cy) * cell_w + cx] = g.at(x, y);
        }
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x) {
            float f = fill[static_cast<std::size_t>(y) * cell_w + x];
            float o = f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= cell_w || ny >= cell_h) continue;
                    // Diagonal neighbours count at 0.75, which rounds the corners of the outline.
                    float w = (dx != 0 && dy != 0) ? 0.75f : 1.0f;
                    o = std::max(o, fill[static_cast<std::size_t>(ny) * cell_w + nx] * w);
                }
            // Below 0.35 the pixel keeps whatever index and opacity the caller set, clear for
            // freshly built frames.
            if (o < 0.35f) continue;
            // Band from the row: with cell_h 14, row 7 gives 7 * 16 / 14 = 8.
            int band = y * kBands / cell_h;
            // Step from the pixel's own coverage: 0.5 gives lround(7.5) = 8; a pixel with none but
            // a covered neighbour gets step 0, the outline colour.
            int step = std::clamp(static_cast<int>(std::lround(f * (kSteps - 1))), 0, kSteps - 1);
            // A stride separate from cell_w lets the cell sit inside a wider sheet.
            std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                             static_cast<std::size_t>(x);
            indices[at] = static_cast<std::uint8_t>(band * kSteps + step);
            opaque[at] = 1;
        }
}

}  // namespace

V12Palette glyph_palette(const FontStyle& style) {
    V12Palette p{};
    for (int band = 0; band < kBands; ++band) {
        // Band 0 takes fill_top, band 15 fill_bottom, linear in between.
        Rgb fill = mix(style.fill_top, style.fill_bottom, static_cast<float>(band) / (kBands - 1));
        for (int step = 0; step < kSteps; ++step) {
            // A slightly eased ramp keeps thin strokes bright.
            float t = std::pow(static_cast<float>(step) / (kSteps - 1), 0.8f);
            // Step 0 is pure outline and step 15 pure fill; step 8 mixes at (8/15)^0.8 ≈ 0.60.
            Rgb c = mix(style.outline, fill, t);
            p[static_cast<std::size_t>(band * kSteps + step)] = {to_byte(c.r), to_byte(c.g),
                                                                 to_byte(c.b)};
        }
    }
    return p;
}

std::vector<std::uint8_t> make_strip_font(Face& face, const StripFont& font, const FontStyle& style,
                                          std::vector<V12EncodeFrame>* frames_out) {
    // Set on every call, since one face serves several fonts at different sizes.
    face.set_pixel_size(font.pixel_size);
    std::vector<V12EncodeFrame> frames;
    for (char32_t cp : font.glyphs) {
        V12EncodeFrame f;
        f.width = font.cell_width;
        f.height = font.cell_height;
        // Frames start fully clear, so a 0 entry or a glyph the face cannot render leaves an empty
        // frame of full cell size.
        f.indices.assign(static_cast<std::size_t>(f.width) * f.height, 0);
        f.opaque.assign(f.indices.size(), 0);
        GlyphBitmap g;
        if (cp != 0 && face.render(cp, g))
            draw_cell(g, font.pen_x, font.baseline, f.width, f.height, f.indices.data(),
                      f.opaque.data(), f.width);
        frames.push_back(std::move(f));
    }
    std::vector<std::uint8_t> out = encode_v12({glyph_palette(style)}, frames);
    if (frames_out) *frames_out = std::move(frames);
    return out;
}

// 94 printable ASCII and 63 single-byte kana codes, then for each lead byte that is_sjis_lead_byte
// accepts, trails 0x40–0xFC except 0x7F; lead 0x82 with trail 0xA0 packs to 0xA082.
std::vector<std::uint16_t> cp932_codes() {
    std::vector<std::uint16_t> codes;
    for (int b = 0x21; b <= 0x7E; ++b) codes.push_back(static_cast<std::uint16_t>(b));
    for (int b = 0xA1; b <= 0xDF; ++b) codes.push_back(static_cast<std::uint16_t>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!host::is_sjis_lead_byte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            codes.push_back(static_cast<std::uint16_t>(lead | (trail << 8)));
        }
    }
    return codes;
}

char32_t code_point_of(std::uint16_t code) {
    std::string bytes;
    bytes.push_back(static_cast<char>(code & 0xFF));
    // Bytes are rebuilt in stream order, lead before trail.
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    std::u32string u = host::cp932_to_utf32(bytes);
    // Anything but exactly one decoded character, or the replacement character, gives 0, which
    // callers skip.
    if (u.size() != 1 || u[0] == 0xFFFD) return 0;
    return u[0];
}

LargeFont make_large_font(Face& face, const FontStyle& style, V12EncodeFrame* sheet_out) {
    constexpr int kPixels = 16;
    face.set_pixel_size(kPixels);
    // One pixel of headroom above the ascender inside each cell.
    const int baseline = 1 + face.ascender();
    LargeFont out;
    // Indexed directly by code, so every possible 16-bit code has an entry.
    out.advances.assign(65536, 0);
    V12EncodeFrame sheet;
    sheet.width = kLargeSheetWidth;
    sheet.height = kLargeSheetHeight;
    sheet.indices.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
    sheet.opaque.assign(sheet.indices.size(), 0);
    for (std::uint16_t code : cp932_codes()) {
        char32_t cp = code_point_of(code);
        if (cp == 0) continue;
        bool wide = code > 0xFF;
        GlyphBitmap g;
        if (!face.has(cp) || !face.render(cp, g)) {
            // A character the face lacks keeps the usual width so that text stays in step.
            out.advances[code] = static_cast<std::uint8_t>(wide ? kPixels : kPixels / 2);
            continue;
        }
        // Clamped to fit a byte of the table.
        out.advances[code] = static_cast<std::uint8_t>(std::clamp(g.advance, 0, 255));
        // Column is code / 1500, row code % 1500: 0xA082 = 41090 gives column 27, row 590, so cx
        // 540, cy 11800; the highest code 0xFCFC = 64764 lands in column 43, the last of 44.
        int cx = kLargeCell * (code / kLargeColumn), cy = kLargeCell * (code % kLargeColumn);
        std::size_t origin =
            static_cast<std::size_t>(cy) * sheet.width + static_cast<std::size_t>(cx);
        draw_cell(g, 1, baseline, kLargeCell, kLargeCell, sheet.indices.data() + origin,
                  sheet.opaque.data() + origin, sheet.width);
        ++out.glyph_count;
    }
    // The whole sheet is encoded as one frame.
    out.v12 = encode_v12({glyph_palette(style)}, {sheet});
    if (sheet_out) *sheet_out = std::move(sheet);
    return out;
}

}  // namespace mdd
