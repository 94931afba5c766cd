/*
 * Paints the title logo as a picture with alpha. lay_out sets the title line, and paint_logo calls
 * it again with smaller sizes until it fits. paint_logo then merges glyph coverage into one plane
 * and dilates it twice, thinly for an inner rim and by kOuter for the dark outline. Each pixel
 * then mixes a vertical metallic gradient from metal, bevel light and shade from rows two above
 * and below, and the rim colours.
 */
#include "logo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mdd {
namespace {

constexpr char32_t kTitle[] = U"テスカーン～ミラノス Rezuzi";
constexpr int kOuter = 4;  // outline width
// Room for the full outline plus two spare pixels on each side.
constexpr int kMargin = kOuter + 2;

struct Layout {
    int width = 0;
    std::vector<GlyphBitmap> glyphs;
    std::vector<int> pens;
};

// A glyph the face cannot render adds pixels / 3 to the pen and no entry, so pens and glyphs stay
// the same length; characters from U+3000 up close up by one pixel; width is the final pen.
Layout lay_out(Face& face, int pixels, float embolden) {
    face.set_pixel_size(pixels);
    Layout l;
    int pen = 0;
    for (const char32_t* p = kTitle; *p; ++p) {
        GlyphBitmap g;
        if (!face.render(*p, g, embolden)) {
            pen += pixels / 3;
            continue;
        }
        l.pens.push_back(pen);
        pen += g.advance + (*p >= 0x3000 ? -1 : 0);
        l.glyphs.push_back(std::move(g));
    }
    l.width = pen;
    return l;
}

// Coverage dilated by a disc of the given radius, with soft edges.
std::vector<float> dilate(const std::vector<float>& src, int w, int h, float radius) {
    std::vector<float> out(src.size(), 0.0f);
    // Weight 1 up to the radius, then a one-pixel fade: radius 1.6 gives 1 at d 1, 0.69 at d √2,
    // 0.1 at d 2, and drops d √5 altogether.
    int r = static_cast<int>(std::ceil(radius));
    std::vector<std::pair<std::pair<int, int>, float>> kernel;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            float wgt = clamp01(radius + 0.5f - d);
            if (wgt > 0) kernel.push_back({{dx, dy}, wgt});
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (auto& [d, wgt] : kernel) {
                int nx = x + d.first, ny = y + d.second;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                v = std::max(v, src[static_cast<std::size_t>(ny) * w + nx] * wgt);
                // Coverage cannot exceed 1, so the search stops once it is reached.
                if (v >= 1.0f) break;
            }
            out[static_cast<std::size_t>(y) * w + x] = v;
        }
    return out;
}

Rgb metal(float t) {
    struct Stop {
        float at;
        Rgb c;
    };
    static const Stop stops[] = {{0.00f, rgb8(255, 255, 244)}, {0.30f, rgb8(255, 236, 170)},
                                 {0.47f, rgb8(232, 180, 84)},  {0.50f, rgb8(122, 70, 26)},
                                 {0.56f, rgb8(196, 130, 48)},  {0.74f, rgb8(255, 226, 150)},
                                 {1.00f, rgb8(178, 112, 40)}};
    if (t <= 0) return stops[0].c;
    for (std::size_t i = 1; i < std::size(stops); ++i)
        if (t <= stops[i].at)
            return mix(stops[i - 1].c, stops[i].c,
                       (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[std::size(stops) - 1].c;
}

}  // namespace

Picture paint_logo(Face& face) {
    const float embolden = 1.5f;
    int pixels = 64;
    Layout l = lay_out(face, pixels, embolden);
    // Starts at 64 pixels and shrinks one at a time to fit kLogoMaxWidth, stopping at 20 even if
    // still too wide.
    while (l.width + 2 * kMargin > kLogoMaxWidth && pixels > 20)
        l = lay_out(face, --pixels, embolden);
    // Read after the last lay_out, so it matches the size finally chosen.
    const int ascent = face.ascender();
    const int w = l.width + 2 * kMargin;
    // At 64 pixels: 64 + 12 + 8 = 84 rows.
    const int h = pixels + 2 * kMargin + pixels / 8;
    const int baseline = kMargin + ascent;
    std::vector<float> fill(static_cast<std::size_t>(w) * h, 0.0f);
    int ink_top = h, ink_bottom = 0;
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) {
        const GlyphBitmap& g = l.glyphs[i];
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                int px = kMargin + l.pens[i] + g.left + x, py = baseline - g.top + y;
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                float& f = fill[static_cast<std::size_t>(py) * w + px];
                f = std::max(f, g.at(x, y));
                // Only coverage above 0.5 counts as ink, so faint antialiasing does not stretch
                // the gradient.
                if (g.at(x, y) > 0.5f) {
                    ink_top = std::min(ink_top, py);
                    ink_bottom = std::max(ink_bottom, py);
                }
            }
    }
    std::vector<float> inner = dilate(fill, w, h, 1.6f);
    std::vector<float> outer = dilate(fill, w, h, static_cast<float>(kOuter));
    Picture pic(w, h);
    // At least 1 to avoid dividing by zero; t is 0 on the top ink row and 1 on the bottom one, and
    // rows beyond fall back to metal's end stops.
    const float span = static_cast<float>(std::max(1, ink_bottom - ink_top));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * w + x;
            // Pixels outside the outer dilation are left as the new picture holds them.
            if (outer[i] <= 0.0f) continue;
            float t = (static_cast<float>(y) - static_cast<float>(ink_top)) / span;
            // Bevel: edges facing up catch the light, edges facing down fall into shade.
            float above = y >= 2 ? fill[i - 2 * static_cast<std::size_t>(w)] : 0.0f;
            float below = y + 2 < h ? fill[i + 2 * static_cast<std::size_t>(w)] : 0.0f;
            Rgb face_colour = metal(t);
            // Brighter where coverage exceeds that two rows up, darker where it exceeds that two
            // rows down.
            face_colour = mix(face_colour, rgb8(255, 255, 255), clamp01(fill[i] - above) * 0.6f);
            face_colour = mix(face_colour, rgb8(90, 44, 14), clamp01(fill[i] - below) * 0.5f);
            // The rim lightens toward the inner dilation, less so lower in the text.
            Rgb ring =
                mix(rgb8(18, 10, 8), rgb8(120, 78, 40), clamp01(inner[i]) * (1.0f - t * 0.5f));
            Rgb c = mix(ring, face_colour, fill[i]);
            // Colour is scaled by outer coverage so the fringe fades to black, while alpha is a
            // hard cut at 0.2.
            pic.at(x, y) = c * outer[i];
            pic.alpha_at(x, y) = outer[i] >= 0.2f ? 1.0f : 0.0f;
        }
    return pic;
}

}  // namespace mdd
