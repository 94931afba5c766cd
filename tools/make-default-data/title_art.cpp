/*
 * Paints the title backdrop, a desert fortress under a day or night sky, into a Canvas.
 * palette_for picks the colours for the mood, and paint_title calls the painters back to front, so
 * each layer covers the ones before it. Most shapes are built as polygons, turned into a coverage
 * mask by rasterize and filled by Canvas::paint with a per-pixel colour function. Texture and
 * scatter come from noise and Rng with fixed seeds, so each mood paints the same pixels on every
 * run. The night branches add stars, a moon, lit windows and lamps in place of the sun.
 */
#include "title_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "noise.h"

namespace mdd {
namespace {

constexpr int W = kTitleWidth;
constexpr int H = kTitleHeight;
// The sun by day and the moon by night share this point; stars are kept 60 pixels away from it.
constexpr float kSunX = 170.0f, kSunY = 150.0f;

struct Stop {
    float at;
    Rgb colour;
};

// stops must be non-empty and sorted by at. Values below the first stop or above the last take
// that stop's colour; values in between blend the two nearest stops by smoothstep.
Rgb ramp(const std::vector<Stop>& stops, float v) {
    if (v <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (v <= stops[i].at)
            return mix(stops[i - 1].colour, stops[i].colour,
                       smoothstep(stops[i - 1].at, stops[i].at, v));
    return stops.back().colour;
}

// Everything that differs between day and night.
struct Palette {
    bool night;
    // Stops are keyed by pixel row, from the top of the sky down to the horizon.
    std::vector<Stop> sky;
    Rgb far_top, far_haze, hill_top, hill_haze;
    Rgb rock_lit, rock_shadow;
    Rgb stone_lit, stone_shadow;
    Rgb dome_lit, dome_shadow;
    Rgb window;
    Rgb sand_lit, sand_mid, sand_shadow;
    Rgb palm, palm_rim;
    Rgb cloud;
};

Palette palette_for(Mood mood) {
    if (mood == Mood::kDay)
        return {false,
                {{0, rgb8(30, 72, 150)},
                 {170, rgb8(70, 130, 205)},
                 {330, rgb8(178, 200, 215)},
                 {410, rgb8(250, 222, 170)}},
                rgb8(128, 140, 178),
                rgb8(206, 196, 190),
                rgb8(190, 142, 104),
                rgb8(228, 190, 150),
                rgb8(205, 128, 78),
                rgb8(118, 66, 52),
                rgb8(242, 208, 150),
                rgb8(132, 90, 78),
                rgb8(90, 190, 180),
                rgb8(20, 70, 84),
                rgb8(46, 30, 30),
                rgb8(252, 214, 150),
                rgb8(222, 160, 102),
                rgb8(150, 92, 66),
                rgb8(44, 50, 26),
                rgb8(110, 112, 50),
                rgb8(255, 250, 240)};
    return {true,
            {{0, rgb8(2, 3, 12)},
             {170, rgb8(8, 14, 40)},
             {330, rgb8(26, 30, 68)},
             {410, rgb8(62, 46, 84)}},
            rgb8(14, 16, 38),
            rgb8(34, 30, 60),
            rgb8(12, 12, 28),
            rgb8(24, 20, 44),
            rgb8(40, 44, 74),
            rgb8(8, 8, 20),
            rgb8(54, 60, 96),
            rgb8(10, 11, 26),
            rgb8(40, 62, 96),
            rgb8(6, 10, 24),
            rgb8(255, 190, 96),
            rgb8(70, 76, 116),
            rgb8(30, 32, 60),
            rgb8(8, 9, 22),
            rgb8(3, 3, 8),
            rgb8(30, 34, 60),
            rgb8(30, 34, 58)};
}

float far_ridge(float x) {
    // fbm1 lies in [0, 1], so the crest sits between 352 and 352 − 92.8 = 259.2. The power of 1.6
    // flattens low values into broad valleys under sharper peaks.
    return 352.0f - 58.0f * std::pow(fbm1(x / 170.0f, 5, 11), 1.6f) * 1.6f;
}
float hill_ridge(float x) {
    // Keeps the nearer hills between rows 362 and 396.
    return 396.0f - 34.0f * fbm1(x / 110.0f + 3.0f, 4, 23);
}

// Samples the curve every 2 pixels from x = −2, past both edges, then closes the shape along
// bottom, so the mask fills everything below the crest.
Polygon below_curve(float (*curve)(float), float bottom) {
    Polygon p;
    for (int x = -2; x <= W + 2; x += 2)
        p.push_back({static_cast<float>(x), curve(static_cast<float>(x))});
    p.push_back({W + 2.0f, bottom});
    p.push_back({-2.0f, bottom});
    return p;
}

void paint_sky(Canvas& c, const Palette& pal) {
    for (int y = 0; y < H; ++y) {
        Rgb base = ramp(pal.sky, static_cast<float>(y));
        for (int x = 0; x < W; ++x) c.at(x, y) = base;
    }
    // Day ends here after two warm glows and the sun disc; the stars, galaxy and moon below are
    // for night only.
    if (!pal.night) {
        c.glow(kSunX, kSunY, 420.0f, rgb8(255, 200, 130) * 0.30f, 2.2f);
        c.glow(kSunX, kSunY, 110.0f, rgb8(255, 240, 200) * 0.55f, 1.6f);
        c.paint(rasterize(W, H, {ellipse(kSunX, kSunY, 23, 23)}),
                [](int, int) { return rgb8(255, 252, 236); });
        return;
    }
    // Stars, denser and brighter high up, and a faint band of the galaxy across the right.
    Rng rng(0x5EED0001);
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < W; ++x) {
            // band measures distance from a slanted line across the upper right. The Gaussian
            // turns it into the brightness of the galaxy strip, modulated by noise and faded
            // toward row 400.
            float band = std::abs((static_cast<float>(x) - 430.0f) * 0.55f -
                                  static_cast<float>(y) * 0.84f + 40.0f);
            float glow = std::exp(-band * band / 9000.0f) * fbm2(x / 60.0f, y / 60.0f, 4, 77);
            float fade = smoothstep(400.0f, 150.0f, static_cast<float>(y));
            c.at(x, y) = c.at(x, y) + rgb8(70, 72, 110) * (glow * glow * 0.55f * fade);
        }
    for (int i = 0; i < 1700; ++i) {
        // Every star takes four draws from rng before the sun test, so a skipped star does not
        // shift the stars after it.
        float x = static_cast<float>(rng.range(0, W));
        // Raising the uniform draw to 1.4 pushes stars toward the top rows.
        float y = static_cast<float>(std::pow(rng.uniform(), 1.4) * 400.0);
        // The seventh power makes most stars faint: a draw of 0.5 gives b ≈ 0.127. Only draws
        // above about 0.87 pass 0.45, and only draws above about 0.96 pass 0.8.
        float b = static_cast<float>(0.12 + 0.88 * std::pow(rng.uniform(), 7.0));
        float tint = static_cast<float>(rng.uniform());
        float dx = x - kSunX, dy = y - kSunY;
        if (dx * dx + dy * dy < 60.0f * 60.0f) continue;
        b *= smoothstep(410.0f, 200.0f, y);
        Rgb col = mix(rgb8(170, 190, 255), rgb8(255, 225, 190), tint) * b;
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        c.at(ix, iy) = c.at(ix, iy) + col;
        // Brighter stars get a plus-shaped halo of 35 % on their four neighbours, and the
        // brightest also get spikes 2 to 4 pixels long that fade as 0.22 / (k − 1).
        if (b > 0.45f) {
            for (int k = -1; k <= 1; k += 2) {
                if (ix + k >= 0 && ix + k < W) c.at(ix + k, iy) = c.at(ix + k, iy) + col * 0.35f;
                if (iy + k >= 0) c.at(ix, iy + k) = c.at(ix, iy + k) + col * 0.35f;
            }
        }
        if (b > 0.8f) {
            for (int k = 2; k <= 4; ++k) {
                float f = 0.22f / static_cast<float>(k - 1);
                if (ix - k >= 0) c.at(ix - k, iy) = c.at(ix - k, iy) + col * f;
                if (ix + k < W) c.at(ix + k, iy) = c.at(ix + k, iy) + col * f;
                if (iy - k >= 0) c.at(ix, iy - k) = c.at(ix, iy - k) + col * f;
                c.at(ix, iy + k) = c.at(ix, iy + k) + col * f;
            }
        }
    }
    // The moon: a waxing crescent with earthshine on its dark part.
    c.glow(kSunX, kSunY, 300.0f, rgb8(90, 110, 170) * 0.22f, 2.6f);
    c.glow(kSunX, kSunY, 70.0f, rgb8(190, 200, 230) * 0.25f, 1.8f);
    // The disc is first filled dark. The second paint keeps that dark fill where the offset disc
    // covers it and mixes in the mottled moon colour elsewhere, which leaves a crescent with a
    // faintly lit dark part.
    Mask disc = rasterize(W, H, {ellipse(kSunX, kSunY, 21, 21, 64)});
    c.paint(disc, [](int, int) { return rgb8(30, 34, 52); });
    Mask shade = rasterize(W, H, {ellipse(kSunX + 10.0f, kSunY - 5.0f, 20, 20, 64)});
    c.paint(disc, [&](int x, int y) {
        float lit = 1.0f - shade.at(x, y);
        float mare = fbm2(x / 7.0f, y / 7.0f, 3, 91);
        Rgb moon = mix(rgb8(250, 246, 226), rgb8(196, 196, 186), smoothstep(0.45f, 0.75f, mare));
        return mix(c.at(x, y), moon, lit);
    });
}

void paint_clouds(Canvas& c, const Palette& pal) {
    // Clouds exist only in rows 40 to 330, with soft edges at both ends.
    for (int y = 40; y < 330; ++y) {
        float band = smoothstep(40.0f, 110.0f, static_cast<float>(y)) *
                     smoothstep(330.0f, 230.0f, static_cast<float>(y));
        for (int x = 0; x < W; ++x) {
            // The x scale (300) is much larger than the y scale (18), so the noise forms long
            // horizontal streaks.
            float n = fbm2(x / 300.0f, y / 18.0f, 5, 41);
            float a = smoothstep(0.52f, 0.78f, n) * band;
            if (a <= 0.0f) continue;
            float thick = smoothstep(0.6f, 0.85f, n);
            Rgb col = pal.night ? mix(pal.cloud, rgb8(80, 88, 130), 0.35f * (1.0f - thick))
                                : mix(pal.cloud, rgb8(236, 200, 176), 0.5f * thick);
            // Night clouds are drawn more opaque (0.75) than day clouds (0.55).
            c.at(x, y) = mix(c.at(x, y), col, a * (pal.night ? 0.75f : 0.55f));
        }
    }
}

void paint_ranges(Canvas& c, const Palette& pal) {
    c.paint(rasterize(W, H, {below_curve(far_ridge, H)}), [&](int x, int y) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float ridge = far_ridge(fx);
        // The slope over 6 pixels is negative where the ridge rises to the right, i.e. where the
        // face looks left toward the light; a slope of −4 gives lit = 0.98. Lit also fades by up
        // to 60 % over the first 40 rows below the crest.
        float slope = far_ridge(fx + 3.0f) - far_ridge(fx - 3.0f);
        float lit =
            clamp01(0.5f - slope * 0.12f) * (1.0f - smoothstep(0.0f, 40.0f, fy - ridge) * 0.6f);
        Rgb base = mix(pal.far_top, pal.far_haze, smoothstep(ridge, 410.0f, fy));
        // Brightness ranges from 0.88 to 1.10 times the hazed base colour.
        return base * (0.88f + 0.22f * lit);
    });
    c.paint(rasterize(W, H, {below_curve(hill_ridge, H)}), [&](int x, int y) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float slope = hill_ridge(fx + 3.0f) - hill_ridge(fx - 3.0f);
        float lit = clamp01(0.5f - slope * 0.15f);
        Rgb base = mix(pal.hill_top, pal.hill_haze, smoothstep(hill_ridge(fx), 430.0f, fy) * 0.7f);
        return base * (0.86f + 0.26f * lit);
    });
}

float mesa_top(float x) {
    // Keeps the mesa's top within ±1.25 pixels of row 366.
    return 366.0f + 2.5f * (fbm1(x / 30.0f, 3, 53) - 0.5f);
}

void paint_mesa(Canvas& c, const Palette& pal) {
    // Hand-placed points form the sloping left end, the top is sampled every 4 pixels to x = 802,
    // and the shape is closed along row 470.
    Polygon p{{360, 470}, {385, 430}, {402, 405}, {418, 390}, {432, 378}, {442, 371}};
    for (float x = 446; x <= 802; x += 4) p.push_back({x, mesa_top(x)});
    p.push_back({802, 470});
    c.paint(rasterize(W, H, {p}), [&](int x, int y) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float strata =
            0.5f + 0.5f * std::sin(fy * 0.75f + 6.0f * fbm2(fx / 40.0f, fy / 12.0f, 3, 57));
        float cracks = fbm2(fx / 9.0f, fy / 30.0f, 3, 59);
        // The left flank faces the light; the cliff face darkens downwards.
        float flank = smoothstep(470.0f, 400.0f, fx + (fy - 370.0f) * 0.9f);
        float lit = 0.35f + 0.45f * flank - 0.2f * smoothstep(372.0f, 450.0f, fy);
        lit += 0.12f * (strata - 0.5f) - 0.12f * smoothstep(0.66f, 0.8f, cracks);
        // Brightens a 6-pixel band just under the mesa's top edge.
        lit += 0.35f * smoothstep(6.0f, 0.0f, fy - mesa_top(fx));
        return mix(pal.rock_shadow, pal.rock_lit, clamp01(lit));
    });
}

// Stone with a little grain; lit in [0, 1].
Rgb stone(const Palette& pal, int x, int y, float lit) {
    // Grain shifts lit by at most ±0.06.
    float grain = fbm2(x / 3.0f, y / 2.0f, 2, 61) - 0.5f;
    // Mortar lines fall on every sixth row and every 13th column, and the columns shift by 5 per
    // course, which staggers the joints like bricks.
    float blocks = ((y % 6) == 0 || ((x + (y / 6) * 5) % 13) == 0) ? -0.06f : 0.0f;
    return mix(pal.stone_shadow, pal.stone_lit, clamp01(lit + grain * 0.12f + blocks));
}

// Lambert light of a vertical cylinder at horizontal position u in [-1, 1], light from the left.
float cylinder_light(float u) {
    u = std::clamp(u, -1.0f, 1.0f);
    // Dots the surface normal (u, √(1 − u²)) with light from upper left. The centre gets 0.78, the
    // left edge 0.62, and the right side clamps to 0 past about u = 0.78.
    return clamp01(-0.62f * u + 0.78f * std::sqrt(1.0f - u * u));
}

std::vector<Polygon> merlons(float x0, float x1, float top, float height, float width, float gap) {
    std::vector<Polygon> out;
    // Merlons run down to top + 0.5 so they overlap the body below, and the last one is added only
    // if it fits before x1, allowing 0.01 for float error. From 640 to 728 with width 6 and gap 5,
    // this gives 8 merlons.
    for (float x = x0; x + width <= x1 + 0.01f; x += width + gap)
        out.push_back(rect(x, top - height, x + width, top + 0.5f));
    return out;
}

void cylinder_tower(Canvas& c, const Palette& pal, float cx, float r, float top, float bottom) {
    std::vector<Polygon> body{rect(cx - r, top, cx + r, bottom)};
    // A corbelled parapet, a little wider than the shaft, with its own merlons.
    body.push_back(rect(cx - r - 2, top - 6, cx + r + 2, top + 2));
    for (Polygon& m : merlons(cx - r - 2, cx + r + 2, top - 6, 7, 5, 4)) body.push_back(m);
    c.paint(rasterize(W, H, body), [&](int x, int y) {
        float fy = static_cast<float>(y);
        // Above top + 2 the shading uses the parapet's wider radius, so the ledge is lit as its
        // own cylinder.
        float rr = fy < top + 2 ? r + 2 : r;
        float lit = cylinder_light((static_cast<float>(x) + 0.5f - cx) / rr);
        if (fy >= top + 2 && fy < top + 5) lit *= 0.55f;  // the parapet's shadow on the shaft
        // The last 14 rows darken by up to 25 % toward the foot.
        lit *= 1.0f - 0.25f * smoothstep(bottom - 14, bottom, fy);
        return stone(pal, x, y, lit);
    });
}

void dome(Canvas& c, const Palette& pal, float cx, float cy, float rx, float ry) {
    Polygon half;
    // Angles from π to 2π give negative sines, so the 33 points trace only the upper half of the
    // ellipse.
    for (int i = 0; i <= 32; ++i) {
        double a = M_PI + M_PI * i / 32.0;
        half.push_back(
            {cx + rx * static_cast<float>(std::cos(a)), cy + ry * static_cast<float>(std::sin(a))});
    }
    c.paint(rasterize(W, H, {half}), [&](int x, int y) {
        float u = (static_cast<float>(x) + 0.5f - cx) / rx,
              v = (static_cast<float>(y) + 0.5f - cy) / ry;
        // (u, v, nz) is the ellipsoid normal. nz is clamped at zero so pixels at the rim do not
        // take the square root of a negative number.
        float nz = std::sqrt(std::max(0.0f, 1.0f - u * u - v * v));
        float lit = clamp01(-0.55f * u - 0.45f * v + 0.70f * nz);
        Rgb col = mix(pal.dome_shadow, pal.dome_lit, lit);
        float specular = std::pow(clamp01(-0.35f * u - 0.35f * v + 0.87f * nz), 40.0f);
        // asin(u) spaces the 14 ribs evenly around the curved surface, so they crowd toward the
        // edges. They darken the dome by at most 7 %.
        float ribs = 0.5f + 0.5f * std::cos(std::asin(std::clamp(u, -1.0f, 1.0f)) * 14.0f);
        col = col * (0.93f + 0.07f * ribs);
        return col + rgb8(255, 255, 240) * (specular * (pal.night ? 0.25f : 0.7f));
    });
}

struct Window {
    float x, y, w, h;
};

void paint_fortress(Canvas& c, const Palette& pal) {
    // Back: the minaret, houses peeking over the wall, the keep with its dome.
    {
        // The minaret is a shaft, a ring band at rows 198 to 204, and a triangular cap from row
        // 146 to 178.
        std::vector<Polygon> shaft{rect(492, 176, 508, 330),
                                   rect(487, 198, 513, 204),
                                   {{489, 178}, {511, 178}, {500, 146}}};
        c.paint(rasterize(W, H, shaft), [&](int x, int y) {
            float lit = cylinder_light((static_cast<float>(x) + 0.5f - 500.0f) / 12.0f);
            // The cap is flat-shaded in two halves split at x = 500 instead of shaded as a
            // cylinder.
            if (y < 178) lit = static_cast<float>(x) < 500 ? 0.85f : 0.35f;
            return stone(pal, x, y, lit);
        });
        c.paint(
            rasterize(W, H, {rect(499.3f, 130, 500.7f, 147), ellipse(500, 131, 2.2f, 2.2f, 12)}),
            [&](int, int) { return pal.night ? rgb8(60, 60, 80) : rgb8(210, 170, 60); });
    }
    // Each entry is {x0, y0, x1} for a house reaching down to row 330. The lambda copies x0 with
    // an init-capture and lights the left 18 pixels more strongly.
    for (auto [x0, y0, x1] :
         {std::array<float, 3>{616, 300, 641}, {728, 296, 752}, {524, 290, 553}})
        c.paint(rasterize(W, H, {rect(x0, y0, x1, 330)}), [&, x0 = x0](int x, int y) {
            return stone(pal, x, y, 0.45f + 0.35f * smoothstep(x0 + 18, x0, static_cast<float>(x)));
        });
    {
        std::vector<Polygon> keep{rect(640, 238, 728, 330)};
        for (Polygon& m : merlons(640, 728, 238, 7, 6, 5)) keep.push_back(m);
        c.paint(rasterize(W, H, keep), [&](int x, int y) {
            float lit = 0.62f - 0.25f * smoothstep(650.0f, 728.0f, static_cast<float>(x));
            return stone(pal, x, y, lit);
        });
        // Its shaded right side, seen at an angle.
        c.paint(rasterize(W, H, {{{728, 238}, {738, 244}, {738, 330}, {728, 330}}}),
                [&](int x, int y) { return stone(pal, x, y, 0.08f); });
        // The drum under the dome is lit as a cylinder of radius 24 about x = 684.
        c.paint(rasterize(W, H, {rect(660, 226, 708, 238)}), [&](int x, int y) {
            return stone(pal, x, y,
                         cylinder_light((static_cast<float>(x) + 0.5f - 684.0f) / 24.0f));
        });
        dome(c, pal, 684, 227, 27, 30);
        c.paint(
            rasterize(W, H, {rect(683.3f, 184, 684.7f, 198), ellipse(684, 185, 2.5f, 2.5f, 12)}),
            [&](int, int) { return pal.night ? rgb8(60, 60, 80) : rgb8(210, 170, 60); });
    }
    // Front: the curtain wall with its gate, then the round towers.
    {
        std::vector<Polygon> wall{rect(452, 324, 768, 372)};
        for (Polygon& m : merlons(452, 768, 324, 7, 7, 5)) wall.push_back(m);
        c.paint(rasterize(W, H, wall), [&](int x, int y) {
            float fy = static_cast<float>(y);
            float lit = 0.6f - 0.2f * smoothstep(452.0f, 768.0f, static_cast<float>(x));
            // Rows 325 to 327, just below the merlons, are dimmed to form the walkway ledge.
            if (fy > 324 && fy < 328) lit *= 0.7f;  // walkway ledge
            lit *= 1.0f - 0.3f * smoothstep(350.0f, 372.0f, fy);
            return stone(pal, x, y, lit);
        });
    }
    Polygon gate;
    // An upper half-ellipse of radius 12 × 14 centred at (586, 350) is closed down to row 372 to
    // form the gate arch.
    for (int i = 0; i <= 16; ++i) {
        double a = M_PI + M_PI * i / 16.0;
        gate.push_back({586.0f + 12.0f * static_cast<float>(std::cos(a)),
                        350.0f + 14.0f * static_cast<float>(std::sin(a))});
    }
    gate.push_back({598, 372});
    gate.push_back({574, 372});
    c.paint(rasterize(W, H, {gate}), [&](int, int y) {
        return pal.night ? mix(rgb8(255, 170, 80), rgb8(140, 60, 30),
                               smoothstep(372.0f, 338.0f, static_cast<float>(y)))
                         : rgb8(40, 24, 24);
    });
    // The towers are painted after the wall so they stand in front of it.
    cylinder_tower(c, pal, 458, 17, 282, 374);
    cylinder_tower(c, pal, 762, 17, 286, 374);
    cylinder_tower(c, pal, 561, 12, 300, 372);
    cylinder_tower(c, pal, 611, 12, 300, 372);

    // Windows: dark by day, lamplit by night.
    const Window windows[] = {
        {455, 300, 5, 9}, {455, 335, 5, 8}, {759, 304, 5, 9}, {759, 338, 5, 8}, {497, 215, 4, 9},
        {497, 250, 4, 8}, {654, 256, 5, 9}, {672, 256, 5, 9}, {690, 256, 5, 9}, {708, 256, 5, 9},
        {663, 288, 5, 9}, {699, 288, 5, 9}, {559, 316, 4, 7}, {609, 316, 4, 7}, {626, 308, 4, 6},
        {737, 305, 4, 6}, {533, 298, 4, 6}, {544, 298, 4, 6}};
    for (const Window& w : windows) {
        Polygon arch;
        for (int i = 0; i <= 8; ++i) {
            double a = M_PI + M_PI * i / 8.0;
            // The arch is a half-circle of diameter w sitting on the window's top edge. The two
            // points added below close it into an opening h pixels tall measured from y.
            arch.push_back({w.x + w.w / 2 + w.w / 2 * static_cast<float>(std::cos(a)),
                            w.y + w.w / 2 + w.w / 2 * static_cast<float>(std::sin(a))});
        }
        arch.push_back({w.x + w.w, w.y + w.h});
        arch.push_back({w.x, w.y + w.h});
        c.paint(rasterize(W, H, {arch}), [&](int, int) { return pal.window; });
        if (pal.night)
            c.glow(w.x + w.w / 2, w.y + w.h / 2, 16.0f, rgb8(255, 150, 60) * 0.28f, 2.0f);
    }
    if (pal.night) {
        c.glow(586, 364, 60.0f, rgb8(255, 140, 50) * 0.35f, 2.0f);
        // Three small lamps at row 313, each with a warm glow.
        for (float tx : {520.0f, 648.0f, 720.0f}) {
            c.paint(rasterize(W, H, {ellipse(tx, 313, 2.0f, 4.0f, 16)}),
                    [](int, int) { return rgb8(255, 220, 140); });
            c.glow(tx, 313, 34.0f, rgb8(255, 150, 60) * 0.4f, 2.2f);
        }
    }
}

// Layers 0, 1 and 2 run from back to front. Each sits lower on screen with a larger swing: layer 0
// stays within 446 ± 22, layer 2 within 548 ± 40.
float dune_crest(int layer, float x) {
    switch (layer) {
        case 0:
            return 446.0f + 14.0f * std::sin(x * 0.011f + 1.2f) +
                   16.0f * (fbm1(x / 95.0f, 3, 31) - 0.5f);
        case 1:
            return 492.0f + 24.0f * std::sin(x * 0.0075f + 2.6f) +
                   18.0f * (fbm1(x / 80.0f, 3, 33) - 0.5f);
        default:
            return 548.0f + 30.0f * std::sin(x * 0.0062f + 0.2f) +
                   20.0f * (fbm1(x / 70.0f, 3, 35) - 0.5f);
    }
}

void paint_sand(Canvas& c, const Palette& pal) {
    // The flat ground from row 408 down starts out hazy and reaches plain sand_mid by row 470,
    // with faint horizontal streaks from the noise.
    c.paint(rasterize(W, H, {rect(0, 408, W, H)}), [&](int x, int y) {
        float fy = static_cast<float>(y);
        return mix(mix(pal.sand_mid, pal.hill_haze, 0.45f), pal.sand_mid,
                   smoothstep(408.0f, 470.0f, fy)) *
               (0.96f + 0.06f * fbm2(x / 50.0f, y / 6.0f, 2, 37));
    });
    // Dunes are painted back to front, so each nearer layer covers the one behind it.
    for (int layer = 0; layer < 3; ++layer) {
        Polygon p;
        for (int x = -2; x <= W + 2; x += 2)
            p.push_back({static_cast<float>(x), dune_crest(layer, static_cast<float>(x))});
        p.push_back({W + 2.0f, H + 2.0f});
        p.push_back({-2.0f, H + 2.0f});
        float haze = 0.3f - 0.15f * static_cast<float>(layer);
        c.paint(rasterize(W, H, {p}), [&, layer, haze](int x, int y) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float crest = dune_crest(layer, fx);
            // Slope is measured over 20 pixels, which smooths out the small noise on the crest.
            float slope = (dune_crest(layer, fx + 10.0f) - dune_crest(layer, fx - 10.0f)) / 20.0f;
            float depth = fy - crest;
            // Faces rising to the right look towards the light near the crest; further down
            // broad soft undulations take over.
            float near = std::exp(-depth / 30.0f);
            float broad = fbm2(fx / 150.0f, fy / 40.0f, 3, 43 + layer) - 0.5f;
            float lit = 0.5f - std::clamp(slope * 2.2f, -0.4f, 0.4f) * near +
                        0.45f * broad * (1.0f - near * 0.5f);
            // A 4-pixel highlight sits just under the crest, strongest where the crest rises to
            // the right.
            lit += 0.22f * smoothstep(4.0f, 0.0f, depth) * (slope < 0 ? 1.0f : 0.4f);
            float ripple = std::sin((fy - crest * 0.5f) * 1.2f +
                                    5.0f * fbm2(fx / 70.0f, fy / 30.0f, 2, 39 + layer));
            // Ripples start only 3 to 14 rows below the crest, so they stay off the crest line.
            lit += 0.035f * ripple * smoothstep(3.0f, 14.0f, depth);
            // lit 0 to 0.5 blends shadow to mid, and 0.5 to 1 blends mid to lit.
            Rgb sand = lit < 0.5f ? mix(pal.sand_shadow, pal.sand_mid, lit * 2.0f)
                                  : mix(pal.sand_mid, pal.sand_lit, (lit - 0.5f) * 2.0f);
            // haze is 0.3, 0.15 and 0 for layers 0 to 2, so only the farther dunes fade into the
            // hill haze near their crests.
            return mix(sand, pal.hill_haze, haze * smoothstep(40.0f, 0.0f, depth) * 0.6f);
        });
    }
}

// A palm: a curved tapering trunk and drooping serrated fronds.
void paint_palm(Canvas& c, const Palette& pal, float base_x, float top_x, float top_y, float scale,
                std::uint64_t seed) {
    std::vector<Polygon> parts;
    Polygon trunk_l, trunk_r;
    // The trunk starts 4 rows below the picture so its base is never visible.
    const float base_y = H + 4.0f;
    for (int i = 0; i <= 40; ++i) {
        float t = static_cast<float>(i) / 40.0f;
        // The easing 0.7t² + 0.3t makes the lean grow toward the top.
        float x = base_x + (top_x - base_x) * (t * t * 0.7f + t * 0.3f);
        float y = base_y + (top_y - base_y) * t;
        // The width tapers from 7.5 to 4 times scale, and the sine adds ring-like bulges of ±0.8
        // pixels.
        float w = (7.5f - 3.5f * t) * scale + 0.8f * std::sin(t * 90.0f);
        trunk_l.push_back({x - w, y});
        trunk_r.push_back({x + w, y});
    }
    Polygon trunk = trunk_l;
    // The left edge runs up and the right edge comes back down, giving one closed outline.
    trunk.insert(trunk.end(), trunk_r.rbegin(), trunk_r.rend());
    parts.push_back(trunk);
    // Each palm gets its own seed, so its fronds are fixed and independent of other palms.
    Rng rng(seed);
    const int kFronds = 11;
    for (int f = 0; f < kFronds; ++f) {
        // Fronds fan from angle −π (pointing left) through straight up to 0 (pointing right), each
        // jittered by ±0.12 radians.
        float angle = static_cast<float>(-M_PI * 1.05 + M_PI * 1.1 * (f + 0.5) / kFronds) +
                      static_cast<float>(rng.range(-0.12, 0.12));
        float len = (72.0f + static_cast<float>(rng.range(-12, 14))) * scale;
        float dx = std::cos(angle), dy = std::sin(angle);
        auto rachis = [&](float t) {
            float droop = t * t * 42.0f * scale * (0.5f + 0.5f * std::abs(dx));
            // Vertical reach is squashed to 0.6, and the droop grows with t² and more for fronds
            // that point sideways.
            return Pt{top_x + dx * len * t, top_y + dy * len * t * 0.6f + droop};
        };
        // The midrib, then leaflets hanging from both sides of it.
        Polygon rib_a, rib_b;
        for (int i = 0; i <= 20; ++i) {
            Pt p = rachis(static_cast<float>(i) / 20.0f);
            float w = 1.6f * scale * (1.0f - static_cast<float>(i) / 24.0f);
            rib_a.push_back({p.x, p.y - w});
            rib_b.push_back({p.x, p.y + w});
        }
        Polygon rib = rib_a;
        rib.insert(rib.end(), rib_b.rbegin(), rib_b.rend());
        parts.push_back(rib);
        for (int i = 2; i <= 26; ++i) {
            float t = static_cast<float>(i) / 27.0f;
            Pt p = rachis(t), q = rachis(t + 0.02f);
            float tx = q.x - p.x, ty = q.y - p.y, tl = std::sqrt(tx * tx + ty * ty) + 1e-6f;
            tx /= tl;
            ty /= tl;
            // Leaflet length follows a sine along the rib, short near the crown and near the tip.
            float leaf = 17.0f * scale * std::sin(static_cast<float>(M_PI) * (0.15f + 0.85f * t));
            for (int side = -1; side <= 1; side += 2) {
                // Perpendicular to the rib, swept forward and pulled down by gravity.
                float lx = -ty * static_cast<float>(side) + tx * 0.55f,
                      ly = tx * static_cast<float>(side) + ty * 0.55f + 0.9f;
                float ll = std::sqrt(lx * lx + ly * ly);
                lx /= ll;
                ly /= ll;
                // Each leaflet is a triangle with a 2.8 × scale base on the rib and its tip swept
                // forward and down.
                parts.push_back({{p.x - tx * 1.4f * scale, p.y - ty * 1.4f * scale},
                                 {p.x + tx * 1.4f * scale, p.y + ty * 1.4f * scale},
                                 {p.x + lx * leaf + tx * 2.0f, p.y + ly * leaf + ty * 2.0f}});
            }
        }
    }
    parts.push_back(ellipse(top_x, top_y + 3, 8 * scale, 6 * scale, 16));
    c.paint(rasterize(W, H, parts), [&](int x, int y) {
        // The left side of the palm, the side toward the light, shifts up to 35 % toward palm_rim.
        float rim = smoothstep(top_x + 10, top_x - 50, static_cast<float>(x)) * 0.35f;
        Rgb col = mix(pal.palm, pal.palm_rim, rim);
        return col * (0.9f + 0.2f * fbm2(x / 3.0f, y / 3.0f, 2, 71));
    });
}

void paint_caravan(Canvas& c, const Palette& pal) {
    // Three camels with riders walking along the far dune, tiny against the fortress.
    std::vector<Polygon> parts;
    for (int k = 0; k < 3; ++k) {
        float x = 262.0f + 26.0f * static_cast<float>(k);
        // Each camel stands on dune layer 0's crest, a pixel below it, at x = 262, 288 and 314.
        float g = dune_crest(0, x + 6.0f) + 1.0f;
        parts.push_back(ellipse(x + 6, g - 11, 8, 4, 20));  // body
        parts.push_back(ellipse(x + 5, g - 15, 4, 3, 16));  // hump
        parts.push_back(
            {{x + 12, g - 12}, {x + 15, g - 20}, {x + 17, g - 19}, {x + 14, g - 10}});  // neck
        parts.push_back(ellipse(x + 18, g - 20, 2.5f, 1.6f, 12));                       // head
        for (float lx : {x + 0.5f, x + 3.0f, x + 9.0f, x + 11.5f})
            parts.push_back(rect(lx, g - 9, lx + 1.2f, g));
        parts.push_back(rect(x + 3.5f, g - 22, x + 6.5f, g - 15));  // rider
        parts.push_back(ellipse(x + 5, g - 23.5f, 2, 2, 10));
    }
    // All three camels and riders are filled as one silhouette in a single colour.
    c.paint(rasterize(W, H, parts),
            [&](int, int) { return pal.night ? rgb8(6, 6, 16) : rgb8(70, 44, 34); });
}

void vignette(Canvas& c) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Distances are normalised to the 800 × 600 frame around its centre. Corners (dx² +
            // dy² = 2) darken by the full 22 %, and pixels inside 0.4 are untouched.
            float dx = (static_cast<float>(x) - 400.0f) / 400.0f,
                  dy = (static_cast<float>(y) - 300.0f) / 300.0f;
            c.at(x, y) = c.at(x, y) * (1.0f - 0.22f * smoothstep(0.4f, 1.6f, dx * dx + dy * dy));
        }
}

}  // namespace

Canvas paint_title(Mood mood) {
    Palette pal = palette_for(mood);
    Canvas c(W, H);
    // The order is the depth order. Moving a call changes which layer covers which, e.g. the
    // caravan must come after the sand it stands on.
    paint_sky(c, pal);
    paint_clouds(c, pal);
    paint_ranges(c, pal);
    paint_sand(c, pal);
    paint_mesa(c, pal);
    paint_fortress(c, pal);
    paint_caravan(c, pal);
    paint_palm(c, pal, 70, 112, 330, 1.15f, 0xA1);
    paint_palm(c, pal, 168, 190, 430, 0.8f, 0xB2);
    vignette(c);
    return c;
}

}  // namespace mdd
