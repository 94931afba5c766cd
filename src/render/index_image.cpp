#include "render/index_image.h"

#include <cstring>

#include "data/bytes.h"
#include "render/v12_image.h"

int allocate_index_image(IndexImage& image, int width, int height) {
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
    s.width = image.width;
    s.height = image.height;
    return s;
}

void decode_frame_indices(const CV12& image, std::uint32_t n, const IndexSurface& canvas) {
    if (image.data == nullptr || n >= image.frame_count() || canvas.pixels == nullptr) return;
    if (canvas.width <= 0 || canvas.height <= 0) return;
    const V12Frame f = image.frame(n);
    const int rows = f.stored_rows();
    if (rows == 0) return;
    // Rows are walked by their lengths (as a validated image allows); pixels that fall outside
    // the canvas are dropped, so a frame larger than the canvas never writes past it.
    const std::uint8_t* row = f.rows;
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t length = read_u16le(row);
        const std::uint8_t* p = row + 2;
        const std::uint8_t* end = p + length;
        row = end;
        const int y = f.top_blank + r;
        if (length == 0 || y >= canvas.height) continue;
        std::uint8_t* line = canvas.pixels + static_cast<std::size_t>(y) * canvas.width;
        std::int64_t x = read_u16le(p);
        p += 2;
        while (p + 2 <= end) {
            const std::uint32_t run = read_u16le(p);
            p += 2;
            for (std::uint32_t k = 0; k < run && p < end; ++k, ++p, ++x) {
                if (x < canvas.width) line[x] = *p;
            }
            if (p + 2 > end) break;
            x += read_u16le(p);
            p += 2;
        }
    }
}
