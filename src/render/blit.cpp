#include "render/blit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "render/pixel_math.h"
#include "render/v12_rows.h"

namespace {

// Every operation receives one visible span of a run: `count` target pixels from `d`, and the
// palette indices for them from `index`.

struct CopyOp {
    static_assert(std::endian::native == std::endian::little, "pixels are packed low first");
    const std::uint16_t* palette;
    // Four lookups go out in one 64-bit store: the store rate, not the lookups, bounds a
    // pixel-at-a-time loop.
    void operator()(std::uint16_t* d, const std::uint8_t* index, std::uint32_t count) const {
        std::uint32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const std::uint64_t four = static_cast<std::uint64_t>(palette[index[i]]) |
                                       static_cast<std::uint64_t>(palette[index[i + 1]]) << 16 |
                                       static_cast<std::uint64_t>(palette[index[i + 2]]) << 32 |
                                       static_cast<std::uint64_t>(palette[index[i + 3]]) << 48;
            std::memcpy(d + i, &four, sizeof four);
        }
        for (; i < count; ++i) d[i] = palette[index[i]];
    }
};

// Softens run ends: the first and the last pixel of the visible span keep 102/256 of the old pixel.
struct SmoothOp {
    static constexpr std::uint32_t kKeep = 102;
    const std::uint16_t* palette;
    static void blend(std::uint16_t& d, std::uint16_t s) {
        d = mix_with_colour(
            kKeep, d,
            ColourTriple{static_cast<std::uint16_t>(red8(s)), static_cast<std::uint16_t>(green8(s)),
                         static_cast<std::uint16_t>(blue8(s))});
    }
    void operator()(std::uint16_t* d, const std::uint8_t* index, std::uint32_t count) const {
        if (count == 0) return;
        blend(d[0], palette[index[0]]);
        if (count == 1) return;
        const std::uint32_t last = count - 1;
        CopyOp{palette}(d + 1, index + 1, last - 1);
        blend(d[last], palette[index[last]]);
    }
};

struct ShadeOp {
    const std::uint16_t* table;
    void operator()(std::uint16_t* d, const std::uint8_t*, std::uint32_t count) const {
        // Bit 15 may be set in pixels copied from picture files; it must not index past the table.
        for (std::uint32_t i = 0; i < count; ++i) d[i] = table[d[i] & 0x7FFF];
    }
};

// Adds per 5-bit channel, saturating at 31: the same result as add_colour_saturated with the
// source's 8-bit channels, whose sums are multiples of 8 up to 496.
struct AdditiveOp {
    const std::uint16_t* palette;
    static std::uint16_t add(std::uint32_t d, std::uint32_t s) {
        const std::uint32_t r = std::min<std::uint32_t>(((d >> 10) & 31) + ((s >> 10) & 31), 31);
        const std::uint32_t g = std::min<std::uint32_t>(((d >> 5) & 31) + ((s >> 5) & 31), 31);
        const std::uint32_t b = std::min<std::uint32_t>((d & 31) + (s & 31), 31);
        return static_cast<std::uint16_t>((r << 10) | (g << 5) | b);
    }
    void operator()(std::uint16_t* d, const std::uint8_t* index, std::uint32_t count) const {
        for (std::uint32_t i = 0; i < count; ++i) d[i] = add(d[i], palette[index[i]]);
    }
};

// The one frame decoder for the four operations. Columns are counted from the frame's left
// edge; [left, right) is the visible part, and a row's walk ends at its right edge.
template <class Op>
void draw_rows(const V12Frame& f, const Surface& target, const Surface& clip, int x, int y,
               const Op& op) {
    const std::int64_t rows = f.stored_rows();
    if (rows == 0) return;
    const std::int64_t width = f.width;
    const std::int64_t y0 = static_cast<std::int64_t>(y) + f.top_blank;
    const std::int64_t cx = clip.x, cy = clip.y;
    const std::int64_t cr = cx + clip.width, cb = cy + clip.height;
    if (cy >= y0 + rows || cb <= y0 || cx >= x + width || cr <= x) return;

    const std::uint32_t left = static_cast<std::uint32_t>(cx > x ? cx - x : 0);
    const std::uint32_t right = static_cast<std::uint32_t>(cr < x + width ? cr - x : width);

    const std::uint8_t* p = f.rows;
    std::int64_t skipped = 0;
    std::int64_t row = y0;
    if (cy > y0) {
        skipped = cy - y0;
        std::int64_t walked = 0;
        if (f.row_marks != nullptr) {
            // Rows above the clip: jump to the nearest marked row, then walk the rest.
            walked = skipped / kV12RowMarkStep * kV12RowMarkStep;
            p = f.rows + f.row_marks[walked / kV12RowMarkStep];
        }
        p = skip_v12_rows(p, skipped - walked);
        row = cy;
    }
    std::int64_t last = rows;
    if (cb < y0 + rows) last = cb - y0;
    if (skipped >= last) return;

    const std::int64_t stride = target.width;
    std::uint16_t* line = target.pixels + row * stride;
    for (std::int64_t n = last - skipped; n > 0; --n, line += stride) {
        const V12Row coded = v12_row_at(p);
        p = coded.next();
        walk_v12_row<V12RowTrust::checked_at_load>(
            coded, right, [&](std::uint32_t col, const std::uint8_t* index, std::uint32_t count) {
                const std::uint32_t from = std::max(col, left);
                const std::uint32_t to = std::min(col + count, right);
                if (to > from) {
                    op(line + (x + static_cast<std::int64_t>(from)), index + (from - col),
                       to - from);
                }
            });
    }
}

template <class Op>
void draw_frame_with(const CV12HF& image, std::uint32_t n, const Surface& target,
                     const Surface& clip, int x, int y, const Op& op) {
    if (!image.loaded() || n >= image.frame_count()) return;
    draw_rows(image.marked_frame(n), target, clip, x, y, op);
}

const std::uint16_t* palette_of(const CV12HF& image, std::uint32_t n) {
    if (!image.loaded() || n >= image.frame_count()) return nullptr;
    return image.rgb555.get() + 256u * image.frame(n).palette;
}

}  // namespace

void draw_frame(const CV12HF& image, std::uint32_t n, const Surface& target, const Surface& clip,
                int x, int y) {
    const std::uint16_t* palette = palette_of(image, n);
    if (palette == nullptr) return;
    draw_frame_with(image, n, target, clip, x, y, CopyOp{palette});
}

void draw_frame_smooth(const CV12HF& image, std::uint32_t n, const Surface& target,
                       const Surface& clip, int x, int y) {
    const std::uint16_t* palette = palette_of(image, n);
    if (palette == nullptr) return;
    draw_frame_with(image, n, target, clip, x, y, SmoothOp{palette});
}

void shade_frame(const CV12HF& image, const Surface& target, const Surface& clip, int x, int y,
                 const std::uint16_t* table) {
    if (table == nullptr) return;
    draw_frame_with(image, 0, target, clip, x, y, ShadeOp{table});
}

void draw_frame_additive(const CV12HF& image, std::uint32_t n, const Surface& target,
                         const Surface& clip, int x, int y) {
    const std::uint16_t* palette = palette_of(image, n);
    if (palette == nullptr) return;
    draw_frame_with(image, n, target, clip, x, y, AdditiveOp{palette});
}
