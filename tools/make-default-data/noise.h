// Deterministic randomness for the painted data: a fixed-seed generator and hash-based value
// noise, so the same source always paints the same pixels.
#pragma once

#include <cstdint>

namespace mdd {

// SplitMix64: tiny, fast, and its output is fixed by its definition (no library distributions).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t state_;
};

std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Value noise in [0, 1], smoothly interpolated between integer lattice points.
float noise1(float x, std::uint32_t seed);
float noise2(float x, float y, std::uint32_t seed);
// Sums of octaves, each of half the amplitude and twice the frequency; result in [0, 1].
float fbm1(float x, int octaves, std::uint32_t seed);
float fbm2(float x, float y, int octaves, std::uint32_t seed);

}  // namespace mdd
