/*
 * Sizes, releases, fills and wraps 8-bit index canvases, and unpacks a V12 frame's palette indices
 * into one at its origin. decode_frame_indices copies only the bytes that runs cover, so every
 * other byte keeps what it held, such as the 0xFF written by fill_index_image.
 */
#include "render/index_image.h"

#include <algorithm>
#include <cstring>

#include "render/v12_image.h"
#include "render/v12_rows.h"

int allocate_index_image(IndexImage& image, int width, int height) {
    // Width and height are narrowed to 16 bits first, and the allocation of one byte per pixel is
    // sized from the narrowed values.
    image.width = static_cast<std::int16_t>(width);
    image.height = static_cast<std::int16_t>(height);
    return image.memory.allocate(static_cast<std::int32_t>(image.width) * image.height);
}

void release_index_image(IndexImage& image) {
    image.memory.release();
    image.width = 0;
    image.height = 0;
}

void fill_index_image(IndexImage& image) {
    if (image.memory.data != nullptr && image.memory.size > 0) {
        std::memset(image.memory.data, 0xFF, static_cast<std::size_t>(image.memory.size));
    }
}

IndexSurface surface_of_index_image(const IndexImage& image) {
    IndexSurface s;
    s.pixels = image.memory.data;
    s.x = 0;
    s.y = 0;
    // Rows are packed with no padding, so the canvas width is also its row stride.
    s.width = image.width;
    s.height = image.height;
    return s;
}

void decode_frame_indices(const CV12& image, std::uint32_t n, const IndexSurface& canvas) {
    if (image.data == nullptr || n >= image.frame_count() || canvas.pixels == nullptr) return;
    if (canvas.width <= 0 || canvas.height <= 0) return;
    const V12Frame f = image.frame(n);
    // Stored rows start below the frame's top_blank rows, so stored row r lands on canvas row
    // top_blank + r.
    const int rows = f.stored_rows();
    if (rows == 0) return;
    // Rows are walked by their lengths (as a validated image allows); pixels that fall outside
    // the canvas are dropped, so a frame larger than the canvas never writes past it.
    const auto width = static_cast<std::uint32_t>(canvas.width);
    const std::uint8_t* p = f.rows;
    for (int r = 0; r < rows; ++r) {
        const V12Row coded = v12_row_at(p);
        // The pointer moves on before the bottom-edge check, so every coded row is still stepped
        // over in order when rows fall below the canvas.
        p = coded.next();
        const int y = f.top_blank + r;
        if (y >= canvas.height) continue;
        std::uint8_t* line = canvas.pixels + static_cast<std::size_t>(y) * width;
        walk_v12_row(coded, kV12WholeRow,
                     [&](std::uint32_t col, const std::uint8_t* index, std::uint32_t count) {
                         // A run starting at or past the right edge is dropped and one crossing it
                         // is cut: with width 100, col 95 and count 10, 5 bytes are copied.
                         if (col < width)
                             std::memcpy(line + col, index, std::min(count, width - col));
                     });
    }
}
