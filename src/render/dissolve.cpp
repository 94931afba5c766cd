#include "render/dissolve.h"

#include <cstdint>
#include <cstring>

#include "render/cpu_features.h"
#include "render/surface.h"

namespace {

// The cell of the 3 x 3 lattice that each step fills.
constexpr std::int8_t kColumnOffset[9] = {0, 2, 2, 0, 1, 1, 1, 0, 2};
constexpr std::int8_t kRowOffset[9] = {0, 2, 0, 2, 1, 0, 2, 1, 1};

std::uint32_t weight_of(float f) {
    const float product = f * 256.0f;
    if (!(product > -65536.0f && product < 65536.0f)) return 0;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(product));
}

// Copies pixels from + c, from + c + 3, ... of a row below width; `from` is a multiple of 3.
void copy_every_third_from(const std::uint16_t* source, std::uint16_t* target, std::int32_t c,
                           std::int32_t width, std::int32_t from) {
    for (std::int32_t x = from + c; x < width; x += 3) target[x] = source[x];
}

// The plain form: pixels c, c + 3, c + 6, ... below width.
void copy_every_third_plain(const std::uint16_t* source, std::uint16_t* target, std::int32_t c,
                            std::int32_t width) {
    copy_every_third_from(source, target, c, width, 0);
}

// One store per copied pixel bounds the plain form by the store rate, so with 16-lane vectors
// whole vectors are merged under a mask instead. The mask pattern repeats every three pixels,
// so every three vectors: 48 pixels.
struct LaneMasks {
    std::uint16_t lanes[3][48];  // per column offset c: all ones where x % 3 == c
};
constexpr LaneMasks make_lane_masks() {
    LaneMasks m{};
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 48; ++i) m.lanes[c][i] = i % 3 == c ? 0xFFFF : 0;
    }
    return m;
}
constexpr LaneMasks kLaneMasks = make_lane_masks();

typedef std::uint16_t U16x16 __attribute__((vector_size(32)));
typedef std::int16_t Mask16x16 __attribute__((vector_size(32)));

// 16 target pixels take the source pixel where the mask lane is set.
TESKARN_TARGET_AVX2 inline void merge16(const std::uint16_t* source, std::uint16_t* target,
                                        Mask16x16 mask) {
    U16x16 s, d;
    std::memcpy(&s, source, sizeof s);
    std::memcpy(&d, target, sizeof d);
    d = mask ? s : d;
    std::memcpy(target, &d, sizeof d);
}

// The vector form.
TESKARN_TARGET_AVX2 void copy_every_third_avx2(const std::uint16_t* source, std::uint16_t* target,
                                               std::int32_t c, std::int32_t width) {
    Mask16x16 m0, m1, m2;
    std::memcpy(&m0, kLaneMasks.lanes[c], sizeof m0);
    std::memcpy(&m1, kLaneMasks.lanes[c] + 16, sizeof m1);
    std::memcpy(&m2, kLaneMasks.lanes[c] + 32, sizeof m2);
    std::int32_t x = 0;
    for (; x + 48 <= width; x += 48) {
        merge16(source + x, target + x, m0);
        merge16(source + x + 16, target + x + 16, m1);
        merge16(source + x + 32, target + x + 32, m2);
    }
    copy_every_third_from(source, target, c, width, x);
}

using RowCopy = void (*)(const std::uint16_t*, std::uint16_t*, std::int32_t, std::int32_t);

void prefetch_row(const std::uint16_t* row, std::int32_t width) {
    const auto* bytes = reinterpret_cast<const char*>(row);
    for (std::int64_t b = 0; b < 2 * static_cast<std::int64_t>(width); b += 64)
        __builtin_prefetch(bytes + b, 0, 3);
}

}  // namespace

void dissolve_step(int s, const Surface& source, const Surface& target) {
    if (s < 0 || s > kLastDissolveStep || source.pixels == nullptr) return;
    const std::int32_t c = kColumnOffset[s];
    const std::int32_t r = kRowOffset[s];
    if (r >= source.height) return;
    const RowCopy copy_row = avx2_forms_in_use() ? copy_every_third_avx2 : copy_every_third_plain;
    const std::int64_t source_stride = source.width;
    const std::int64_t target_stride = target.width;
    for (std::int64_t y = r; y < source.height; y += 3) {
        // Rows three apart defeat the hardware's stream detection; fetch two rows ahead.
        if (y + 6 < source.height) {
            prefetch_row(source.pixels + (y + 6) * source_stride, source.width);
            prefetch_row(target.pixels + (y + 6) * target_stride, source.width);
        }
        copy_row(source.pixels + y * source_stride, target.pixels + y * target_stride, c,
                 source.width);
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
