/*
 * Implements the 8-bit-scale channel arithmetic on RGB555 pixels, seven brightness tables and
 * rectangle clipping done in 64-bit sums. mix_with_colour is the one weighting step: scale_pixel
 * mixes toward black, and build_brightness_tables runs scale_pixel over every 15-bit value.
 * brightness_table_number recognises a table pointer only once the tables are built.
 */
#include "render/pixel_math.h"

#include <cstdint>

namespace {

// One block, table 1 first, so the fades can step through them in order.
std::uint16_t g_brightness[kBrightnessTableCount][kBrightnessTableEntries];
// Until this is set, brightness_table_number answers 0 even though brightness_table already hands
// out pointers.
bool g_brightness_built = false;

// Signed comparisons on values that may sum past 32 bits without wrapping.
std::int64_t end_of(std::int32_t start, std::int32_t length) {
    return static_cast<std::int64_t>(start) + length;
}

}  // namespace

std::uint16_t mix_with_colour(std::uint32_t w, std::uint16_t p, ColourTriple c) {
    const std::uint32_t u = static_cast<std::uint16_t>(w);
    const std::uint32_t v = static_cast<std::uint16_t>(256 - w);
    // Each product is shifted on its own, which can lose a level: red 255 on both sides with w =
    // 128 gives 127 + 127 = 254.
    const std::uint32_t r = ((red8(p) * u) >> 8) + ((c.red * v) >> 8);
    const std::uint32_t g = ((green8(p) * u) >> 8) + ((c.green * v) >> 8);
    const std::uint32_t b = ((blue8(p) * u) >> 8) + ((c.blue * v) >> 8);
    return pack8(r, g, b);
}

namespace {

std::uint32_t saturate5(std::int32_t s) {
    if (s < 0) return 0;
    // A sum of 200 gives 25, a sum of 300 gives 31 and a sum of -5 gives 0.
    if (s > 255) return 31;
    return static_cast<std::uint32_t>(s) >> 3;
}

}  // namespace

std::uint16_t add_colour_saturated(std::uint16_t p, int dr, int dg, int db) {
    const std::uint32_t r = saturate5(static_cast<std::int32_t>(red8(p)) + dr);
    const std::uint32_t g = saturate5(static_cast<std::int32_t>(green8(p)) + dg);
    const std::uint32_t b = saturate5(static_cast<std::int32_t>(blue8(p)) + db);
    return static_cast<std::uint16_t>((r << 10) | (g << 5) | b);
}

std::uint16_t scale_pixel(std::uint16_t p, float f) {
    const float product = f * 256.0f;
    // Out-of-range factors would make the conversion undefined; they never occur in use.
    const std::int32_t w =
        product > -65536.0f && product < 65536.0f ? static_cast<std::int32_t>(product) : 0;
    return mix_with_colour(static_cast<std::uint16_t>(w), p, ColourTriple{0, 0, 0});
}

void build_brightness_tables() {
    for (int k = 1; k <= kBrightnessTableCount; ++k) {
        // k from 1 to 7 gives factors 0.125 to 0.875, which are weights 32 to 224 once scale_pixel
        // multiplies by 256.
        const float factor = static_cast<float>(k * 0.125);
        std::uint16_t* table = g_brightness[k - 1];
        for (int i = 0; i < kBrightnessTableEntries; ++i) {
            // Every 15-bit value indexes its own entry, so a pixel used as an index must have bit
            // 15 clear.
            table[i] = scale_pixel(static_cast<std::uint16_t>(i), factor);
        }
    }
    g_brightness_built = true;
}

int brightness_table_number(const std::uint16_t* table) {
    if (!g_brightness_built) return 0;
    for (int k = 1; k <= kBrightnessTableCount; ++k) {
        if (table == g_brightness[k - 1]) return k;
    }
    return 0;
}

// Tables live in static storage, so a table fetched before build_brightness_tables holds all
// zeros.
const std::uint16_t* brightness_table(int k) {
    if (k < 1 || k > kBrightnessTableCount) return nullptr;
    return g_brightness[k - 1];
}

std::int32_t clip_rect(Rect& r, const Rect& c) {
    // When there is no overlap only height is zeroed; x, y and width keep their old values.
    if (c.x >= end_of(r.x, r.width) || c.y >= end_of(r.y, r.height) ||
        r.x >= end_of(c.x, c.width) || r.y >= end_of(c.y, c.height)) {
        r.height = 0;
        return 0;
    }
    // The uncut width is kept as the row stride for the offset.
    const std::int64_t w0 = r.width;
    std::int64_t x = r.x, y = r.y, width = r.width, height = r.height, offset = 0;
    if (end_of(c.x, c.width) < x + width) width = end_of(c.x, c.width) - x;
    if (end_of(c.y, c.height) < y + height) height = end_of(c.y, c.height) - y;
    // With r = {-10, -5, 100, 50} and c = {0, 0, 800, 600}, the cut gives width 90 and offset 10,
    // then height 45 and offset 10 + 100 x 5 = 510.
    if (x < c.x) {
        width -= c.x - x;
        offset = c.x - x;
        x = c.x;
    }
    if (y < c.y) {
        height -= c.y - y;
        offset += w0 * (c.y - y);
        y = c.y;
    }
    r.x = static_cast<std::int32_t>(x);
    r.y = static_cast<std::int32_t>(y);
    r.width = static_cast<std::int32_t>(width);
    r.height = static_cast<std::int32_t>(height);
    return static_cast<std::int32_t>(offset);
}

void clip_rect_to_surface(const Surface& c, Rect& r) {
    const Rect clip{c.x, c.y, c.width, c.height};
    clip_rect(r, clip);
}
