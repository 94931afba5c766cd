// Writers of the V12 and VH image formats (the archive tool and the default data set).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using V12Palette = std::array<std::array<std::uint8_t, 3>, 256>;  // red, green, blue

struct V12EncodeFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width x height palette indices, row by row
    // width x height flags, non-zero for an opaque pixel; empty means every pixel is opaque.
    std::vector<std::uint8_t> opaque;
    std::uint16_t palette = 0;
};

// A V12 file: transparent pixels become skips, blank rows at the top and bottom become T and
// B (up to 255 each). Empty on bad input: a size out of 0-65535, too few indices or flags, a
// palette number not below the palette count, a coded row longer than 65535 bytes.
std::vector<std::uint8_t> encode_v12(const std::vector<V12Palette>& palettes,
                                     const std::vector<V12EncodeFrame>& frames);
// A VH file of width x height RGB555 pixels; empty on bad input.
std::vector<std::uint8_t> encode_vh(int width, int height,
                                    const std::vector<std::uint16_t>& pixels);
