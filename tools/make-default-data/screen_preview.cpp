/*
 * Builds an 800 x 600 RGBA mock-up of the title screen from parts of the default data. It expands
 * the RGB555 title picture, draws the headline from the large-font glyph sheet, then adds a
 * darkened shadow, the prompt box, two buttons with their labels, and three lines of 12-pixel text
 * rendered with the given face. Screen and blit hard-code the 800 x 600 size. Drawing order
 * matters, because each later step overwrites the pixels of the steps before it.
 */
#include "screen_preview.h"

#include <string>

#include "fonts.h"
#include "host/sjis.h"

namespace mdd {
namespace {

struct Screen {
    RgbaImage img;
    // Assumes a row width of 800 pixels, so the image must already be sized before any call.
    std::uint8_t* at(int x, int y) {
        return &img.rgba[(static_cast<std::size_t>(y) * 800 + x) * 4];
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < 800 && y < 600; }
};

// Copies a w x h rectangle starting at (sx, sy) in the palette frame to (dx, dy) on screen. It
// writes RGB only, skips pixels that the frame marks transparent (an empty opaque mask means every
// pixel is drawn), and clips at the screen edges.
void blit(Screen& s, const V12Palette& pal, const V12EncodeFrame& f, int dx, int dy, int sx, int sy,
          int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i =
                static_cast<std::size_t>(sy + y) * f.width + static_cast<std::size_t>(sx + x);
            if ((!f.opaque.empty() && !f.opaque[i]) || !s.inside(dx + x, dy + y)) continue;
            std::uint8_t* p = s.at(dx + x, dy + y);
            for (int c = 0; c < 3; ++c) p[c] = pal[f.indices[i]][static_cast<std::size_t>(c)];
        }
}

}  // namespace

RgbaImage compose_screen(const ScreenParts& parts, Face& text_face) {
    Screen s;
    s.img.width = 800;
    s.img.height = 600;
    s.img.rgba.resize(800 * 600 * 4);
    for (std::size_t i = 0; i < 800 * 600; ++i) {
        std::uint16_t v = (*parts.title)[i];
        // Widens each 5-bit channel to 8 bits, so 31 becomes 255 and 16 becomes 16·255/31 = 131.
        s.img.rgba[i * 4] = static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31);
        s.img.rgba[i * 4 + 1] = static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31);
        s.img.rgba[i * 4 + 2] = static_cast<std::uint8_t>((v & 31) * 255 / 31);
        s.img.rgba[i * 4 + 3] = 255;
    }
    // The headline in the large font.
    const std::string headline = host::utf8_to_cp932("【 公式ベンチマークテスト 】");
    int x = 324;
    // The headline is walked as CP932 bytes. A lead byte is joined with the byte after it into a
    // code with the lead byte in the low half, and that code selects both the sheet cell and the
    // advance width.
    for (std::size_t i = 0; i < headline.size(); ++i) {
        auto b = static_cast<unsigned char>(headline[i]);
        // An ASCII space advances 8 pixels and draws nothing.
        if (b == ' ') {
            x += 8;
            continue;
        }
        std::uint16_t code = b;
        if (host::is_sjis_lead_byte(b) && i + 1 < headline.size())
            code = static_cast<std::uint16_t>(b | (static_cast<unsigned char>(headline[++i]) << 8));
        // This code is not drawn; it only moves the pen 16 pixels.
        if (code == 0x4081) {
            x += 16;
            continue;
        }
        blit(s, *parts.large_palette, *parts.large_sheet, x, 60, kLargeCell * (code / kLargeColumn),
             kLargeCell * (code % kLargeColumn), kLargeCell, kLargeCell);
        x += (*parts.advances)[code];
    }
    // The start prompt: shadow, box, two buttons and three lines of text.
    const auto& frames = *parts.box_frames;
    // Centres the box using the size of frame 0, the box itself.
    const int bx = (800 - frames[0].width) / 2, by = (600 - frames[0].height) / 2;
    // Darkens the box's outline twice, offset by 3 and by 4 pixels. Where the two copies overlap,
    // a channel is scaled twice, e.g. 200 → 175 → 153.
    for (int k = 3; k <= 4; ++k)
        for (int y = 0; y < frames[0].height; ++y)
            for (int xx = 0; xx < frames[0].width; ++xx)
                if (frames[0].opaque[static_cast<std::size_t>(y) * frames[0].width + xx] &&
                    s.inside(bx + k + xx, by + k + y)) {
                    std::uint8_t* p = s.at(bx + k + xx, by + k + y);
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] * 7 / 8);
                }
    blit(s, *parts.box_palette, frames[0], bx, by, 0, 0, frames[0].width, frames[0].height);
    // frames[1] is drawn as each button's background at the given offset, and frame 4 or 5 is
    // drawn over it at the same spot.
    for (auto [bx_off, label] : {std::pair<int, int>{106, 4}, {236, 5}}) {
        blit(s, *parts.box_palette, frames[1], bx + bx_off, by + 138, 0, 0, frames[1].width,
             frames[1].height);
        blit(s, *parts.box_palette, frames[static_cast<std::size_t>(label)], bx + bx_off, by + 138,
             0, 0, frames[static_cast<std::size_t>(label)].width,
             frames[static_cast<std::size_t>(label)].height);
    }
    text_face.set_pixel_size(12);
    const char32_t* lines[] = {U"テスカーン公式ベンチマークテストを開始します！",
                               U"よろしいですか？", U"（測定には、６秒程かかります）"};
    for (int line = 0; line < 3; ++line) {
        int pen = bx + 40;
        // Baselines sit 16 pixels apart, the first one 61 pixels below the top of the box.
        const int base = by + 50 + 16 * line + 11;
        for (const char32_t* p = lines[line]; *p; ++p) {
            GlyphBitmap g;
            // A character that fails to render is skipped without moving the pen.
            if (!text_face.render(*p, g)) continue;
            for (int pass = 0; pass < 2; ++pass)
                for (int y = 0; y < g.height; ++y)
                    for (int xx = 0; xx < g.width; ++xx) {
                        // Coverage is cut at 0.5, so glyphs come out hard-edged, using only the
                        // two fixed colours.
                        if (g.at(xx, y) < 0.5f) continue;
                        // Pass 0 draws the shade colour offset one pixel right and one down. Pass
                        // 1 then draws the ink colour at the true position over it.
                        int px = pen + g.left + xx + (pass == 0),
                            py = base - g.top + y + (pass == 0);
                        if (!s.inside(px, py)) continue;
                        std::uint8_t* d = s.at(px, py);
                        const std::uint8_t shade[3] = {58, 49, 41}, ink[3] = {255, 255, 239};
                        for (int c = 0; c < 3; ++c) d[c] = pass == 0 ? shade[c] : ink[c];
                    }
            pen += g.advance;
        }
    }
    return s.img;
}

}  // namespace mdd
