// Per-pixel colour arithmetic shared by every blend, the brightness tables and rectangle clipping.
#pragma once

#include <cstdint>

#include "render/surface.h"

// A colour on the 8-bit scale (0-255 per channel).
struct ColourTriple {
    std::uint16_t red, green, blue;
};

inline constexpr int kBrightnessTableCount = 7;
inline constexpr int kBrightnessTableEntries = 32768;

// Each channel: ((p8 * w) >> 8) + ((c8 * (256 - w)) >> 8), the products shifted separately.
std::uint16_t mix_with_colour(std::uint32_t w, std::uint16_t p, ColourTriple c);
// Each channel p8 + d, then below 0 -> 0, above 255 -> 31, else >> 3.
std::uint16_t add_colour_saturated(std::uint16_t p, int dr, int dg, int db);
// mix_with_colour(trunc(f * 256), p, black).
std::uint16_t scale_pixel(std::uint16_t p, float f);

// Fills the seven tables; table k scales every RGB555 pixel by k / 8.
void build_brightness_tables();
// Table k (1..7) of 32768 entries, indexed by a pixel with bit 15 clear.
const std::uint16_t* brightness_table(int k);
// k when table is brightness table k and the tables are built, else 0. Entry i of table k is
// each 5-bit channel c of i turned into (c * k) >> 3, which whole-picture maps compute directly.
int brightness_table_number(const std::uint16_t* table);

// Cuts r to the clip c; returns the pixel offset from the source's first pixel to the first
// visible one (rows r.width apart before the cut). r.height becomes 0 when nothing is visible.
std::int32_t clip_rect(Rect& r, const Rect& c);
// clip_rect of r against the rectangle of c, offset discarded.
void clip_rect_to_surface(const Surface& c, Rect& r);
