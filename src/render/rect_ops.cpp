#include "render/rect_ops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/back_buffer.h"
#include "render/cpu_features.h"
#include "render/pixel_math.h"

namespace {

// trunc(f * 256) as an unsigned 16-bit weight; factors far outside 0..1 never occur in use and
// would make the conversion undefined.
std::uint16_t weight_of(float f) {
    const float product = f * 256.0f;
    if (!(product > -65536.0f && product < 65536.0f)) return 0;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(product));
}

// The destination keeps e/256; the colour is premultiplied by (256 - e) once per call.
struct RectBlend {
    std::uint32_t e, cr, cg, cb;
    RectBlend(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float opacity) {
        e = rect_blend_weight(opacity);
        const std::uint32_t v = static_cast<std::uint16_t>(256 - e);
        cr = (red * v) >> 8;
        cg = (green * v) >> 8;
        cb = (blue * v) >> 8;
    }
    void operator()(std::uint16_t& d) const {
        d = pack8(((red8(d) * e) >> 8) + cr, ((green8(d) * e) >> 8) + cg,
                  ((blue8(d) * e) >> 8) + cb);
    }
};

std::uint16_t* pixel_at(const Surface& s, int x, int y) {
    return s.pixels + static_cast<std::int64_t>(y) * s.width + x;
}

// Per channel (s8 * l >> 8) + (d8 * m >> 8).
inline std::uint16_t blend_pixels(std::uint16_t d, std::uint16_t s, std::uint32_t l,
                                  std::uint32_t m) {
    return pack8(((red8(s) * l) >> 8) + ((red8(d) * m) >> 8),
                 ((green8(s) * l) >> 8) + ((green8(d) * m) >> 8),
                 ((blue8(s) * l) >> 8) + ((blue8(d) * m) >> 8));
}

// The part of an image placed at (x, y) that lies inside the clip: the first source pixel, the
// first target pixel and the visible size. False when nothing is visible. The source start is
// taken from the image's own row distance, so images with padded rows clip correctly too.
struct KeyedSpan {
    const std::uint16_t* source;
    std::uint16_t* target;
    std::int32_t width, height;
    std::int64_t source_stride;
};

bool keyed_span(const Surface& clip, const RawImage& image, const Surface& target, int x, int y,
                KeyedSpan& out) {
    if (image.pixels == nullptr) return false;
    Rect r{x, y, image.width, image.height};
    const Rect c{clip.x, clip.y, clip.width, clip.height};
    clip_rect(r, c);
    if (r.height <= 0) return false;
    out.source_stride = image.pitch / 2;
    out.source =
        image.pixels + (static_cast<std::int64_t>(r.y) - y) * out.source_stride + (r.x - x);
    out.target = pixel_at(target, r.x, r.y);
    out.width = r.width;
    out.height = r.height;
    return true;
}

// destination[i] = table[source[i]] for n pixels; source and destination may be the same.
// Pixels read from picture files may carry bit 15; masked so they stay inside the table.
void map_pixels_plain(const std::uint16_t* source, std::uint16_t* destination, std::size_t n,
                      const std::uint16_t* table) {
    for (std::size_t i = 0; i < n; ++i) destination[i] = table[source[i] & 0x7FFF];
}

// The vector form for brightness table k (factor k/8): each 5-bit channel c becomes
// (c * k) >> 3, which is what the table holds, eight pixels at a time. A lookup per pixel into a
// 64 KiB table runs at several times the cost of a copy, the arithmetic at about that of a copy.
// Bit 15 falls out with the channel masks.
void scale_pixels_vector(const std::uint16_t* source, std::uint16_t* destination, std::size_t n,
                         const std::uint16_t* table, int k) {
    // (field * factor) >> 16 leaves (c * k) >> 3 of each channel at bit 0.
    const U16x8 red_factor = U16x8{} + static_cast<std::uint16_t>(k << 3);
    const U16x8 green_factor = U16x8{} + static_cast<std::uint16_t>(k << 8);
    const U16x8 blue_factor = U16x8{} + static_cast<std::uint16_t>(k << 13);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        U16x8 p;
        std::memcpy(&p, source + i, sizeof p);
        const U16x8 out = mul_high_u16(p & 0x7C00, red_factor) << 10 |
                          mul_high_u16(p & 0x03E0, green_factor) << 5 |
                          mul_high_u16(p & 0x001F, blue_factor);
        std::memcpy(destination + i, &out, sizeof out);
    }
    map_pixels_plain(source + i, destination + i, n - i, table);
}

void map_pixels(const std::uint16_t* source, std::uint16_t* destination, std::size_t n,
                const std::uint16_t* table) {
    const int k = vector_forms_in_use() ? brightness_table_number(table) : 0;
    if (k != 0) {
        scale_pixels_vector(source, destination, n, table, k);
    } else {
        map_pixels_plain(source, destination, n, table);
    }
}

}  // namespace

namespace {

// The rectangle routines clip only their top edge; callers keep the other three inside.
void clip_top_edge(int& y, int& height) {
    if (y < 0) {
        height += y;
        y = 0;
    }
}

}  // namespace

std::uint16_t rect_blend_weight(float opacity) {
    const float keep = static_cast<float>(1.0 - static_cast<double>(opacity));
    return weight_of(keep);
}

void fill_rect_blend(const Surface& target, int x, int y, int width, int height, std::uint8_t red,
                     std::uint8_t green, std::uint8_t blue, float opacity) {
    clip_top_edge(y, height);
    if (height < 1) return;
    const RectBlend blend(red, green, blue, opacity);
    for (int row = 0; row < height; ++row) {
        std::uint16_t* d = pixel_at(target, x, y + row);
        for (int i = 0; i < width; ++i) blend(d[i]);
    }
}

void frame_rect_blend(const Surface& target, int x, int y, int width, int height, std::uint8_t red,
                      std::uint8_t green, std::uint8_t blue, float opacity) {
    clip_top_edge(y, height);
    if (height < 1) return;
    const RectBlend blend(red, green, blue, opacity);
    if (width > 0) {
        std::uint16_t* top = pixel_at(target, x, y);
        std::uint16_t* bottom = pixel_at(target, x, y + height - 1);
        for (int i = 0; i < width; ++i) blend(top[i]);
        for (int i = 0; i < width; ++i) blend(bottom[i]);
    }
    for (int row = 1; row < height - 1; ++row) {
        std::uint16_t* d = pixel_at(target, x, y + row);
        blend(d[0]);
        blend(d[width - 1]);
    }
}

void fill_rect_black(const Surface& target, int x, int y, int width, int height) {
    clip_top_edge(y, height);
    if (width <= 0) return;
    for (int row = 0; row < height; ++row) {
        std::memset(pixel_at(target, x, y + row), 0, static_cast<std::size_t>(width) * 2);
    }
}

void copy_raw_image_to_surface(const RawImage& image, const Surface& target) {
    if (image.pixels == nullptr) return;
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 2;
    const std::size_t source_stride = image.pitch / 2;
    const std::size_t target_stride = static_cast<std::size_t>(target.width);
    if (source_stride == image.width && target_stride == image.width) {
        std::memcpy(target.pixels, image.pixels, row_bytes * image.height);
        return;
    }
    for (std::size_t row = 0; row < image.height; ++row) {
        std::memcpy(target.pixels + row * target_stride, image.pixels + row * source_stride,
                    row_bytes);
    }
}

void copy_raw_image_keyed(const Surface& clip, const RawImage& image, const Surface& target, int x,
                          int y) {
    KeyedSpan span{};
    if (!keyed_span(clip, image, target, x, y, span)) return;
    const std::uint16_t* s = span.source;
    std::uint16_t* d = span.target;
    for (std::int32_t row = 0; row < span.height;
         ++row, s += span.source_stride, d += target.width) {
        for (std::int32_t i = 0; i < span.width; ++i) {
            if (s[i] != 0) d[i] = s[i];
        }
    }
}

void blend_raw_image_keyed(const Surface& clip, const RawImage& image, const Surface& target, int x,
                           int y, float weight) {
    KeyedSpan span{};
    if (!keyed_span(clip, image, target, x, y, span)) return;
    const std::uint32_t l = weight_of(weight);
    const std::uint32_t m = static_cast<std::uint16_t>(256 - l);
    const std::uint16_t* s = span.source;
    std::uint16_t* d = span.target;
    for (std::int32_t row = 0; row < span.height;
         ++row, s += span.source_stride, d += target.width) {
        for (std::int32_t i = 0; i < span.width; ++i) {
            if (s[i] != 0) d[i] = blend_pixels(d[i], s[i], l, m);
        }
    }
}

void map_raw_image(const RawImage& image, const std::uint16_t* table, std::uint16_t* destination) {
    if (image.pixels == nullptr || table == nullptr || destination == nullptr) return;
    const std::size_t count = static_cast<std::size_t>(image.height) * (image.pitch / 2);
    map_pixels(image.pixels, destination, count, table);
}

void map_back_buffer(const std::uint16_t* table) {
    const Surface& s = g_back_buffer_surface;
    if (s.pixels == nullptr || table == nullptr) return;
    const int rows = std::min(s.height, kScreenHeight);
    const int columns = std::min(s.width, kScreenWidth);
    if (columns == s.width) {
        map_pixels(s.pixels, s.pixels, static_cast<std::size_t>(rows) * columns, table);
        return;
    }
    for (int row = 0; row < rows; ++row) {
        std::uint16_t* p = pixel_at(s, 0, row);
        map_pixels(p, p, static_cast<std::size_t>(columns), table);
    }
}
