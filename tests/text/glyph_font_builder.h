// Tiny glyph-strip fonts and glyph sheets for the text tests, built as V12 blocks by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "render/v12_test_builder.h"

namespace textfont {

// Palette entry k gets a colour of its own in RGB555.
inline std::vector<std::uint8_t> distinct_palette() {
    std::vector<std::uint8_t> p(768);
    for (int k = 0; k < 256; ++k) {
        p[3 * k + 0] = static_cast<std::uint8_t>((k & 31) * 8);
        p[3 * k + 1] = static_cast<std::uint8_t>(((k >> 5) & 7) * 8 + 8);
        p[3 * k + 2] = 64;
    }
    return p;
}

struct Ink {
    int column, row;
    std::uint8_t index;
};

// A frame of width x height whose only opaque pixels are `ink` (one per row at most).
inline v12test::Frame frame_with(int width, int height, const std::vector<Ink>& ink) {
    v12test::Frame f;
    f.width = static_cast<std::uint16_t>(width);
    f.height = static_cast<std::uint16_t>(height);
    f.rows.resize(static_cast<std::size_t>(height));
    for (const Ink& i : ink) {
        f.rows[static_cast<std::size_t>(i.row)].runs.push_back(
            {static_cast<std::uint16_t>(i.column), {i.index}});
    }
    return f;
}

// A frame without a single stored row.
inline v12test::Frame empty_frame(int width, int height) {
    v12test::Frame f;
    f.width = static_cast<std::uint16_t>(width);
    f.height = static_cast<std::uint16_t>(height);
    f.top = static_cast<std::uint8_t>(height);
    return f;
}

}  // namespace textfont
