// Float RGB painting surface with antialiased polygon coverage, and its conversion to RGB555
// with ordered dithering.
#pragma once

#include <cstdint>
#include <vector>

namespace mdd {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb mix(Rgb a, Rgb b, float t) {
    return a + (b - a) * t;
}
// 8-bit style literal.
inline Rgb rgb8(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

float clamp01(float v);
float smoothstep(float e0, float e1, float x);

struct Pt {
    float x = 0, y = 0;
};
using Polygon = std::vector<Pt>;

// Coverage in [0, 1] per pixel, with the bounding rows and columns that hold any.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> cov;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive bounds; empty when x1 < x0
    float at(int x, int y) const { return cov[static_cast<std::size_t>(y) * width + x]; }
};

// Nonzero-winding union of the polygons, 4 sub-rows per pixel with exact horizontal coverage.
Mask rasterize(int width, int height, const std::vector<Polygon>& polygons);
Polygon rect(float x0, float y0, float x1, float y1);
Polygon ellipse(float cx, float cy, float rx, float ry, int segments = 48);

class Canvas {
  public:
    Canvas(int width, int height, Rgb fill = {});
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return px_[static_cast<std::size_t>(y) * width_ + x]; }
    const Rgb& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * width_ + x]; }

    // Blends colour(x, y) over every covered pixel by its coverage.
    template <class F>
    void paint(const Mask& m, F colour) {
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x) {
                float c = m.at(x, y);
                if (c <= 0.0f) continue;
                Rgb& p = at(x, y);
                p = mix(p, colour(x, y), c > 1.0f ? 1.0f : c);
            }
    }
    // Adds a radial glow: colour * strength * (1 - d/radius)^falloff.
    void glow(float cx, float cy, float radius, Rgb colour, float falloff);

    // RGB555 with 8x8 Bayer dithering so that gradients do not band at 5 bits per channel.
    std::vector<std::uint16_t> to_rgb555() const;

  private:
    int width_, height_;
    std::vector<Rgb> px_;
};

// RGB555 -> 8-bit RGB triplets, optionally box-downscaled by an integer factor (for previews).
std::vector<std::uint8_t> rgb555_to_rgb8(const std::vector<std::uint16_t>& px, int width,
                                         int height, int factor);

}  // namespace mdd
