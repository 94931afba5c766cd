/*
 * Drawing helpers for make-default-data. Shapes are built as polygons, and rasterize turns them
 * into an antialiased coverage mask with a bounding box. Canvas holds floating-point RGB pixels
 * that glow adds light to, and to_rgb555 dithers the canvas down to 15-bit pixels. rgb555_to_rgb8
 * box-averages such pixels by an integer factor into 8-bit RGB. Colour values may run past 1 while
 * drawing; they are clamped only when converting.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace mdd {

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// This is a Hermite ease between e0 and e1. x at the midpoint gives t = 0.5 and 0.5*0.5*(3-1) =
// 0.5; x outside the range gives 0 or 1.
float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Polygon rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Points go round at equal angle steps, starting at (cx + rx, cy). A segment count of zero or less
// gives an empty polygon.
Polygon ellipse(float cx, float cy, float rx, float ry, int segments) {
    Polygon p;
    p.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        double a = 2.0 * M_PI * i / segments;
        p.push_back(
            {cx + rx * static_cast<float>(std::cos(a)), cy + ry * static_cast<float>(std::sin(a))});
    }
    return p;
}

Mask rasterize(int width, int height, const std::vector<Polygon>& polygons) {
    Mask m;
    m.width = width;
    m.height = height;
    m.cov.assign(static_cast<std::size_t>(width) * height, 0.0f);
    m.x0 = width;
    m.y0 = height;
    // Edges are stored with ya below yb. dir records whether the original edge ran toward larger y
    // (+1) or smaller y (-1), so the winding rule still sees its orientation.
    struct Edge {
        float xa, ya, xb, yb;
        int dir;
    };
    std::vector<Edge> edges;
    float ymin = 1e9f, ymax = -1e9f;
    for (const Polygon& poly : polygons) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // The modulo closes each polygon by joining its last point back to the first.
            Pt a = poly[i], b = poly[(i + 1) % poly.size()];
            // Horizontal edges never cross a sample line, so they are dropped.
            if (a.y == b.y) continue;
            int dir = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.x, a.y, b.x, b.y, dir});
            ymin = std::min(ymin, a.y);
            ymax = std::max(ymax, b.y);
        }
    }
    if (edges.empty()) return m;
    // Each pixel row is sampled on four lines, at y+0.125, 0.375, 0.625 and 0.875, and each line
    // is worth a quarter of the row's coverage.
    constexpr int kSub = 4;
    constexpr float kWeight = 1.0f / kSub;
    int row0 = std::max(0, static_cast<int>(std::floor(ymin)));
    int row1 = std::min(height - 1, static_cast<int>(std::ceil(ymax)));
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> xs;
    for (int y = row0; y <= row1; ++y) {
        float* line = &m.cov[static_cast<std::size_t>(y) * width];
        bool any = false;
        for (int s = 0; s < kSub; ++s) {
            float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) * kWeight;
            xs.clear();
            for (const Edge& e : edges) {
                // The range is half-open, so a sample line through a shared vertex counts only one
                // of the two edges meeting there.
                if (sy < e.ya || sy >= e.yb) continue;
                float t = (sy - e.ya) / (e.yb - e.ya);
                xs.push_back({e.xa + (e.xb - e.xa) * t, e.dir});
            }
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            // This is the nonzero winding rule: the gap after crossing i is inside when the
            // running sum is not zero, so overlapping polygons of the same orientation fill once.
            // Gaps on one sample line never overlap, so no pixel gets more than 1 in total.
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].dir;
                if (winding == 0) continue;
                float xa = std::max(0.0f, xs[i].x),
                      xb = std::min(static_cast<float>(width), xs[i + 1].x);
                if (xb <= xa) continue;
                // Partial pixels get their covered fraction. A span from 2.3 to 5.6 adds 0.7*0.25
                // to pixel 2, 0.25 to pixels 3 and 4, and 0.6*0.25 to pixel 5.
                int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
                // A span reaching the right edge ends at width, so ib is pulled back onto the last
                // pixel.
                if (ib >= width) ib = width - 1;
                if (ia == ib) {
                    line[ia] += (xb - xa) * kWeight;
                } else {
                    line[ia] += (static_cast<float>(ia + 1) - xa) * kWeight;
                    for (int x = ia + 1; x < ib; ++x) line[x] += kWeight;
                    line[ib] += (xb - static_cast<float>(ib)) * kWeight;
                }
                m.x0 = std::min(m.x0, ia);
                m.x1 = std::max(m.x1, ib);
                any = true;
            }
        }
        if (any) {
            m.y0 = std::min(m.y0, y);
            m.y1 = std::max(m.y1, y);
        }
    }
    // A box whose x1 lies below x0 is replaced by 0..-1 on both axes, so callers loop over no
    // pixels.
    if (m.x1 < m.x0) {
        m.x0 = m.y0 = 0;
        m.x1 = m.y1 = -1;
    }
    return m;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::glow(float cx, float cy, float radius, Rgb colour, float falloff) {
    // The loop covers the square around the centre, clipped to the canvas; the distance test cuts
    // it down to a disc.
    int xa = std::max(0, static_cast<int>(cx - radius)),
        xb = std::min(width_ - 1, static_cast<int>(cx + radius) + 1);
    int ya = std::max(0, static_cast<int>(cy - radius)),
        yb = std::min(height_ - 1, static_cast<int>(cy + radius) + 1);
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            // The distance is measured from the pixel centre in units of radius. With falloff 2, a
            // pixel at half the radius gets a quarter of colour added.
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1.0f) continue;
            at(x, y) = at(x, y) + colour * std::pow(1.0f - d, falloff);
        }
}

std::vector<std::uint16_t> Canvas::to_rgb555() const {
    static const int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    std::vector<std::uint16_t> out(px_.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Table entry b gives a threshold of (b + 0.5)/64, strictly between 0 and 1, which
            // varies from pixel to pixel across each 8x8 tile.
            float threshold = (static_cast<float>(kBayer[y & 7][x & 7]) + 0.5f) / 64.0f;
            const Rgb& p = at(x, y);
            auto q = [threshold](float v) {
                // Adding the threshold before floor rounds up when the fraction beats it. For v =
                // 0.5 the product is 15.5, so pixels with thresholds below 0.5 become 16 and the
                // rest 15, mixing toward the true shade.
                int n = static_cast<int>(std::floor(clamp01(v) * 31.0f + threshold));
                return static_cast<std::uint16_t>(std::clamp(n, 0, 31));
            };
            out[static_cast<std::size_t>(y) * width_ + x] =
                static_cast<std::uint16_t>((q(p.r) << 10) | (q(p.g) << 5) | q(p.b));
        }
    return out;
}

std::vector<std::uint8_t> rgb555_to_rgb8(const std::vector<std::uint16_t>& px, int width,
                                         int height, int factor) {
    // The output size truncates: width 10 with factor 3 gives 3 columns, and the tenth source
    // column is dropped.
    int ow = width / factor, oh = height / factor;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(ow) * oh * 3);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    std::uint16_t v =
                        px[static_cast<std::size_t>(y * factor + dy) * width + x * factor + dx];
                    sum[0] += (v >> 10) & 31;
                    sum[1] += (v >> 5) & 31;
                    sum[2] += v & 31;
                }
            for (int c = 0; c < 3; ++c) {
                int n = factor * factor;
                out[(static_cast<std::size_t>(y) * ow + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum[c] * 255 + n * 31 / 2) / (n * 31));
            }
        }
    return out;
}

}  // namespace mdd
