// Painted sprites and their conversion to palette frames for the V12 encoder.
#pragma once

#include <vector>

#include "canvas.h"
#include "render/v12_encode.h"

namespace mdd {

// Colour with straight alpha; a pixel is opaque in the V12 frame when alpha >= 0.5.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> colour;
    std::vector<float> alpha;
    Picture(int w, int h)
        : width(w),
          height(h),
          colour(static_cast<std::size_t>(w) * h),
          alpha(colour.size(), 0.0f) {}
    Rgb& at(int x, int y) { return colour[static_cast<std::size_t>(y) * width + x]; }
    float& alpha_at(int x, int y) { return alpha[static_cast<std::size_t>(y) * width + x]; }
    // Blends colour(x, y) in by the mask's coverage, raising alpha to match.
    template <class F>
    void paint(const Mask& m, F fn) {
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x) {
                float c = m.at(x, y);
                if (c <= 0.0f) continue;
                if (c > 1.0f) c = 1.0f;
                float& a = alpha_at(x, y);
                Rgb& p = at(x, y);
                p = a > 0.0f ? mix(p, fn(x, y), c) : fn(x, y);
                a = a + (1.0f - a) * c;
            }
    }
};

// One palette shared by all pictures, chosen by median cut over their opaque pixels (at most
// max_colours entries), and one frame per picture using it.
void quantize(const std::vector<Picture>& pictures, int max_colours, V12Palette& palette,
              std::vector<V12EncodeFrame>& frames);

std::uint8_t to_byte(float v);

// A frame drawn over a background colour as 8-bit RGBA (transparent pixels keep the
// background), for the preview pictures.
std::vector<std::uint8_t> frame_to_rgb8(const V12Palette& palette, const V12EncodeFrame& frame,
                                        Rgb background);

}  // namespace mdd
