#include "render/dissolve.h"

#include <cstdint>

#include "render/surface.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESKARN_X86_VECTORS 1
#endif

namespace {

// The cell of the 3 x 3 lattice that each step fills.
constexpr std::int8_t kColumnOffset[9] = {0, 2, 2, 0, 1, 1, 1, 0, 2};
constexpr std::int8_t kRowOffset[9] = {0, 2, 0, 2, 1, 0, 2, 1, 1};

std::uint32_t weight_of(float f) {
    const float product = f * 256.0f;
    if (!(product > -65536.0f && product < 65536.0f)) return 0;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(product));
}

// One store per copied pixel bounds the step by the store rate, so where the processor has
// 16-lane vectors whole vectors are merged under a mask instead. The mask pattern repeats every
// three pixels, so every three vectors: 48 pixels.

#if defined(TESKARN_X86_VECTORS)

struct LaneMasks {
    alignas(32) std::uint16_t lanes[3][48];  // per column offset c: all ones where x % 3 == c
};
constexpr LaneMasks make_lane_masks() {
    LaneMasks m{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 48; ++i) m.lanes[c][i] = i % 3 == c ? 0xFFFF : 0;
    }
    return m;
}
constexpr LaneMasks kLaneMasks = make_lane_masks();

// Returns the first column not yet handled, a multiple of 48.
__attribute__((target("avx2"))) std::int32_t merge_row_avx2(const std::uint16_t* from,
                                                            std::uint16_t* to, std::int32_t c,
                                                            std::int32_t width) {
    const std::uint16_t* lanes = kLaneMasks.lanes[c];
    __m256i masks[3];
    for (int v = 0; v < 3; ++v)
        masks[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 16 * v));
    std::int32_t x = 0;
    for (; x + 48 <= width; x += 48) {
        for (int v = 0; v < 3; ++v) {
            auto* t = reinterpret_cast<__m256i*>(to + x + 16 * v);
            const __m256i s =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x + 16 * v));
            const __m256i d = _mm256_loadu_si256(t);
            _mm256_storeu_si256(t, _mm256_blendv_epi8(d, s, masks[v]));
        }
    }
    return x;
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

#endif

// Copies pixels c, c + 3, c + 6, ... below width.
void copy_every_third(const std::uint16_t* from, std::uint16_t* to, std::int32_t c,
                      std::int32_t width, bool avx2) {
    std::int32_t x = 0;
#if defined(TESKARN_X86_VECTORS)
    if (avx2) x = merge_row_avx2(from, to, c, width);
#else
    (void)avx2;
#endif
    // x is a multiple of 3 here.
    for (x += c; x < width; x += 3) to[x] = from[x];
}

void prefetch_row(const std::uint16_t* row, std::int32_t width) {
#if defined(TESKARN_X86_VECTORS)
    const auto* bytes = reinterpret_cast<const char*>(row);
    for (std::int64_t b = 0; b < 2 * static_cast<std::int64_t>(width); b += 64)
        _mm_prefetch(bytes + b, _MM_HINT_T0);
#else
    (void)row;
    (void)width;
#endif
}

}  // namespace

void dissolve_step(int s, const Surface& source, const Surface& target) {
    if (s < 0 || s > 8 || source.pixels == nullptr) return;
    const std::int32_t c = kColumnOffset[s];
    const std::int32_t r = kRowOffset[s];
    if (r >= source.height) return;
#if defined(TESKARN_X86_VECTORS)
    const bool avx2 = has_avx2();
#else
    const bool avx2 = false;
#endif
    const std::int64_t source_stride = source.width;
    const std::int64_t target_stride = target.width;
    for (std::int64_t y = r; y < source.height; y += 3) {
        // Rows three apart defeat the hardware's stream detection; fetch two rows ahead.
        if (y + 6 < source.height) {
            prefetch_row(source.pixels + (y + 6) * source_stride, source.width);
            prefetch_row(target.pixels + (y + 6) * target_stride, source.width);
        }
        copy_every_third(source.pixels + y * source_stride, target.pixels + y * target_stride, c,
                         source.width, avx2);
    }
}

void blend_row(int n, std::uint16_t* destination, const std::uint16_t* source, float weight) {
    const std::uint32_t l = weight_of(weight);
    const std::uint32_t m = static_cast<std::uint16_t>(256 - l);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = source[i];
        const std::uint32_t d = destination[i];
        destination[i] = pack8(((red8(s) * l) >> 8) + ((red8(d) * m) >> 8),
                               ((green8(s) * l) >> 8) + ((green8(d) * m) >> 8),
                               ((blue8(s) * l) >> 8) + ((blue8(d) * m) >> 8));
    }
}
