/*
 * Paints the pointer and the message box pieces as stacked vector layers. Each layer is a polygon
 * list turned into a coverage mask by rasterize, then painted into a Picture through a colour
 * callback, later layers covering earlier ones. rounded_rect gives most outlines and gold shades
 * the metal. label draws one caption from a Face into a transparent picture the size of the button
 * plate.
 */
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace mdd {
namespace {

// Four quarter arcs of nine points each, clockwise on screen with y down: top-right from the top
// edge to the right edge, then bottom-right, bottom-left and top-left. Joining successive arcs
// draws the straight sides.
Polygon rounded_rect(float x0, float y0, float x1, float y1, float r) {
    Polygon p;
    const float cx[4] = {x1 - r, x1 - r, x0 + r, x0 + r};
    const float cy[4] = {y0 + r, y1 - r, y1 - r, y0 + r};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= 8; ++i) {
            double a = M_PI * (-0.5 + 0.5 * corner) + (M_PI / 2) * i / 8.0;
            p.push_back({cx[corner] + r * static_cast<float>(std::cos(a)),
                         cy[corner] + r * static_cast<float>(std::sin(a))});
        }
    return p;
}

// t runs from 0 at the top to 1 at the bottom; t=0.5 lands midway through the dark band.
Rgb gold(float t) {
    // Brushed gold: bright at the top, a dark band, then warm again.
    if (t < 0.45f) return mix(rgb8(255, 240, 180), rgb8(214, 160, 70), t / 0.45f);
    if (t < 0.55f) return mix(rgb8(214, 160, 70), rgb8(140, 90, 36), (t - 0.45f) / 0.1f);
    return mix(rgb8(140, 90, 36), rgb8(236, 190, 100), (t - 0.55f) / 0.45f);
}

// Draws each glyph's coverage into a float buffer, then grows it by one pixel to make a dark
// outline round light letters. Characters the face cannot render are skipped and take no space.
Picture label(Face& face, const char32_t* text) {
    Picture pic(kButtonWidth, kButtonHeight);
    face.set_pixel_size(14);
    std::vector<GlyphBitmap> glyphs;
    std::vector<int> pens;
    int pen = 0;
    for (const char32_t* p = text; *p; ++p) {
        GlyphBitmap g;
        if (!face.render(*p, g, 0.6f)) continue;
        pens.push_back(pen);
        pen += g.advance + 1;
        glyphs.push_back(std::move(g));
    }
    // pen ends one spare pixel past the last glyph, which the +1 takes back: a 40-pixel run leaves
    // pen at 41 and x0 = (94 - 41 + 1) / 2 = 27.
    const int x0 = (kButtonWidth - pen + 1) / 2, baseline = 17;
    std::vector<float> fill(static_cast<std::size_t>(kButtonWidth) * kButtonHeight, 0.0f);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (int y = 0; y < glyphs[i].height; ++y)
            for (int x = 0; x < glyphs[i].width; ++x) {
                int px = x0 + pens[i] + glyphs[i].left + x, py = baseline - glyphs[i].top + y;
                if (px < 0 || py < 0 || px >= kButtonWidth || py >= kButtonHeight) continue;
                float& f = fill[static_cast<std::size_t>(py) * kButtonWidth + px];
                // Max, not sum, so overlapping glyph edges never pass full coverage.
                f = std::max(f, glyphs[i].at(x, y));
            }
    for (int y = 0; y < kButtonHeight; ++y)
        for (int x = 0; x < kButtonWidth; ++x) {
            // o is the strongest coverage within one pixel, with diagonals weakened to 0.7; this
            // is the outline's reach.
            float f = fill[static_cast<std::size_t>(y) * kButtonWidth + x], o = f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kButtonWidth || ny >= kButtonHeight) continue;
                    o = std::max(o, fill[static_cast<std::size_t>(ny) * kButtonWidth + nx] *
                                        (dx && dy ? 0.7f : 1.0f));
                }
            // Faint outline pixels stay transparent. The rest are opaque, with f blending from the
            // dark outline into the face colour.
            if (o < 0.3f) continue;
            Rgb face_colour =
                mix(rgb8(255, 255, 246), rgb8(255, 220, 140), static_cast<float>(y - 5) / 14.0f);
            pic.at(x, y) = mix(rgb8(24, 14, 8), face_colour, f);
            pic.alpha_at(x, y) = 1.0f;
        }
    return pic;
}

}  // namespace

Picture paint_cursor() {
    Picture pic(56, 48);
    // The fill's tip sits just inside the hot spot so that its rounded dark border ends there.
    const float tx = kHotSpotX + 0.6f, ty = kHotSpotY + 1.4f, s = 1.6f;
    Polygon arrow;
    for (auto [x, y] : {std::pair<float, float>{0, 0},
                        {0, 17},
                        {4, 13},
                        {7, 19.5f},
                        {9.6f, 18.3f},
                        {6.7f, 12},
                        {12, 12}})
        arrow.push_back({tx + x * s, ty + y * s});
    const Mask fill = rasterize(pic.width, pic.height, {arrow});
    Mask border = fill;
    // Dilates the fill by about two pixels. The weight 2.3 - distance is 1 up to distance 1, 0.89
    // on the diagonal, 0.3 at distance 2 and about 0.06 at sqrt 5, so the rim fades over its last
    // pixel.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            float v = 0.0f;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= pic.width || ny >= pic.height) continue;
                    float w = clamp01(2.3f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    v = std::max(v, fill.at(nx, ny) * w);
                }
            border.cov[static_cast<std::size_t>(y) * pic.width + x] = v;
        }
    // The dilation spreads past the fill's bounds, so the border's box is widened to the whole
    // picture.
    border.x0 = border.y0 = 0;
    border.x1 = pic.width - 1;
    border.y1 = pic.height - 1;
    pic.paint(border, [](int, int) { return rgb8(20, 14, 10); });
    pic.paint(fill, [&](int x, int y) {
        // The body grades over 20*s = 32 pixels below the tip. The white lift is half strength at
        // x=tx and gone three pixels to the right.
        float t = clamp01((static_cast<float>(y) - ty) / (20.0f * s));
        Rgb c = mix(rgb8(255, 248, 200), rgb8(236, 150, 40), t);
        // A lit left edge gives the pointer some relief.
        return mix(c, rgb8(255, 255, 255),
                   clamp01(1.0f - (static_cast<float>(x) - tx) / 3.0f) * 0.5f);
    });
    // The hot spot pixel is made fully opaque whatever the masks left there.
    pic.alpha_at(kHotSpotX, kHotSpotY) = 1.0f;
    return pic;
}

// Returns six pictures in order: box, button plate, then the captions OK, CANCEL, YES and NO.
std::vector<Picture> paint_message_box(Face& label_face) {
    std::vector<Picture> frames;
    {
        Picture box(kBoxWidth, kBoxHeight);
        const float W = kBoxWidth, H = kBoxHeight;
        // Layers from outside in, each over the last: a 3-pixel gold rim, a 1-pixel dark line,
        // then the blue body from inset 4.
        box.paint(rasterize(kBoxWidth, kBoxHeight, {rounded_rect(0, 0, W, H, 12)}),
                  [&](int, int y) { return gold(static_cast<float>(y) / H); });
        box.paint(rasterize(kBoxWidth, kBoxHeight, {rounded_rect(3, 3, W - 3, H - 3, 9)}),
                  [](int, int) { return rgb8(40, 22, 12); });
        box.paint(rasterize(kBoxWidth, kBoxHeight, {rounded_rect(4, 4, W - 4, H - 4, 8)}),
                  [&](int x, int y) {
                      float fy = static_cast<float>(y) / H, fx = static_cast<float>(x) / W;
                      Rgb body = mix(rgb8(34, 46, 96), rgb8(12, 16, 42), fy);
                      float sheen =
                          std::exp(-std::pow((fx - fy * 0.6f - 0.15f) * 5.0f, 2.0f)) * 0.12f;
                      return mix(body, rgb8(120, 140, 210), sheen);
                  });
        // A fine inner rule and a divider above the buttons.
        Polygon rule_inside = rounded_rect(10, 10, W - 10, H - 10, 4);
        // Reversed to wind against the outer outline, so the pair covers only the one-pixel ring
        // between insets 9 and 10.
        std::reverse(rule_inside.begin(), rule_inside.end());
        box.paint(
            rasterize(kBoxWidth, kBoxHeight, {rounded_rect(9, 9, W - 9, H - 9, 5), rule_inside}),
            [](int, int) { return rgb8(150, 120, 70); });
        box.paint(rasterize(kBoxWidth, kBoxHeight, {rect(30, 128, W - 30, 129)}), [](int x, int) {
            // Brightest at x=220, the box's centre, fading with the square of the distance to dark
            // blue at the ends, 190 pixels away.
            float d = std::abs(static_cast<float>(x) - 220.0f) / 190.0f;
            return mix(rgb8(210, 170, 90), rgb8(40, 40, 70), d * d);
        });
        for (auto [cx, cy] : {std::pair<float, float>{9.5f, 9.5f},
                              {W - 9.5f, 9.5f},
                              {9.5f, H - 9.5f},
                              {W - 9.5f, H - 9.5f}})
            box.paint(rasterize(kBoxWidth, kBoxHeight,
                                {{{cx, cy - 6}, {cx + 6, cy}, {cx, cy + 6}, {cx - 6, cy}}}),
                      [top = cy - 6](int, int y) {
                          return gold(clamp01((static_cast<float>(y) - top) / 12.0f));
                      });
        frames.push_back(std::move(box));
    }
    {
        Picture plate(kButtonWidth, kButtonHeight);
        const float W = kButtonWidth, H = kButtonHeight;
        plate.paint(rasterize(kButtonWidth, kButtonHeight, {rounded_rect(0, 0, W, H, 5)}),
                    [&](int, int y) { return gold(static_cast<float>(y) / H); });
        plate.paint(rasterize(kButtonWidth, kButtonHeight,
                              {rounded_rect(1.5f, 1.5f, W - 1.5f, H - 1.5f, 4)}),
                    [&](int, int y) {
                        float t = static_cast<float>(y) / H;
                        return t < 0.5f
                                   ? mix(rgb8(120, 50, 40), rgb8(92, 30, 24), t * 2.0f)
                                   : mix(rgb8(70, 20, 16), rgb8(110, 40, 30), (t - 0.5f) * 2.0f);
                    });
        frames.push_back(std::move(plate));
    }
    frames.push_back(label(label_face, U"OK"));
    frames.push_back(label(label_face, U"CANCEL"));
    frames.push_back(label(label_face, U"YES"));
    frames.push_back(label(label_face, U"NO"));
    return frames;
}

}  // namespace mdd
