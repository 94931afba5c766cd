/*
 * Draws the program icon procedurally as ARGB pixels. Each pixel takes 4×4 samples over the unit
 * square. The share of samples inside the rounded tile becomes alpha. The share of tile samples
 * inside the ring or the letter blends a vertical gold gradient over a vertical blue one.
 * icon_resource serves only the program's one resource number, at the fixed size.
 */
#include "host/program_icon.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Inside a square of side 1 with rounded corners of radius r (coordinates 0..1).
bool in_tile(float x, float y, float r) {
    // Clamping finds the nearest point of the inner square shrunk by r. For example, corner point
    // (0,0) with r=0.18 has nearest point (0.18,0.18) and squared distance 0.0648, which is more
    // than 0.0324, so it lies outside.
    const float cx = std::clamp(x, r, 1.0f - r);
    const float cy = std::clamp(y, r, 1.0f - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool in_ring(float x, float y) {
    const float d = std::hypot(x - 0.5f, y - 0.5f);
    return d >= 0.31f && d <= 0.38f;
}

bool in_letter(float x, float y) {
    const bool bar = x >= 0.33f && x <= 0.67f && y >= 0.30f && y <= 0.39f;
    const bool stem = x >= 0.455f && x <= 0.545f && y >= 0.30f && y <= 0.71f;
    return bar || stem;
}

}  // namespace

std::vector<std::uint32_t> icon_resource(int resource) {
    if (resource != kProgramIconResource) return {};
    return draw_program_icon(kProgramIconSize);
}

std::vector<std::uint32_t> draw_program_icon(int size) {
    if (size < 1) return {};
    const int n = size;
    constexpr int sub = 4;  // samples per pixel side, for smooth edges
    const Rgb top{0.10f, 0.16f, 0.42f}, bottom{0.03f, 0.05f, 0.16f};
    const Rgb gold_light{1.0f, 0.88f, 0.45f}, gold_dark{0.85f, 0.55f, 0.12f};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(n) * n);
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            float cover = 0.0f, gold = 0.0f;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    // The sample centres are spread evenly; for n=64, the first sample of pixel 0
                    // is at 0.5/256, about 0.002.
                    const float x = (static_cast<float>(px * sub + sx) + 0.5f) / (n * sub);
                    const float y = (static_cast<float>(py * sub + sy) + 0.5f) / (n * sub);
                    if (!in_tile(x, y, 0.18f)) continue;
                    cover += 1.0f;
                    if (in_ring(x, y) || in_letter(x, y)) gold += 1.0f;
                }
            }
            // Each row gets its own gradient position; the n > 1 test avoids dividing by zero for
            // a one-pixel icon.
            const float t = n > 1 ? static_cast<float>(py) / (n - 1) : 0.0f;
            Rgb c = mix(top, bottom, t);
            // Gold is weighed against tile samples only, not all 16, so an edge pixel's colour is
            // not darkened; transparency comes from alpha alone, because the colour is not
            // premultiplied.
            if (cover > 0.0f) c = mix(c, mix(gold_light, gold_dark, t), gold / cover);
            auto byte = [](float v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            out[static_cast<std::size_t>(py) * n + px] =
                byte(cover / (sub * sub)) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    }
    return out;
}

}  // namespace host
