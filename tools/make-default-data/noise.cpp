/*
 * Hash-based value noise: hash2 scrambles a lattice point and a seed into 32 bits, lattice scales
 * them to a corner value, noise2 blends the four corners around a point, and fbm2 sums octaves of
 * noise2. The one-dimensional forms call the two-dimensional ones at a fixed y. The code is pure
 * arithmetic on its arguments, so equal inputs give equal results on every run.
 */
#include "noise.h"

#include <cmath>

namespace mdd {
namespace {

float lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Keeps the low 24 bits, which a float holds exactly, and divides by their maximum, so corner
    // values span [0, 1] with both ends included.
    return static_cast<float>(hash2(x, y, seed) & 0xFFFFFF) * (1.0f / 16777215.0f);
}

float smooth(float t) {
    // The cubic 3t² - 2t³ has zero slope at t = 0 and t = 1, so the blend has no creases at cell
    // edges.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float noise1(float x, std::uint32_t seed) {
    return noise2(x, 0.0f, seed);
}

float noise2(float x, float y, std::uint32_t seed) {
    // floor keeps the fraction right for negative input: x = -0.25 gives cell -1 and fraction
    // 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    float tx = smooth(x - fx), ty = smooth(y - fy);
    float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fbm1(float x, int octaves, std::uint32_t seed) {
    // On the first octave, y = 0.5 weights lattice rows 0 and 1 equally.
    return fbm2(x, 0.5f, octaves, seed);
}

float fbm2(float x, float y, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed and offset coordinates, so the octaves do not all meet the
        // same lattice point at the origin.
        sum += noise2(x, y, seed + static_cast<std::uint32_t>(i) * 7919u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x = x * 2.0f + 17.3f;
        y = y * 2.0f + 5.1f;
    }
    // Dividing by the summed amplitudes keeps the result in [0, 1]; three octaves give 1 + 0.5 +
    // 0.25 = 1.75. octaves must be at least 1.
    return sum / total;
}

}  // namespace mdd
