#include "host/pixel_convert.h"

#include <cstring>

#include "host/cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESKARN_CONVERT_AVX2 1
#endif

namespace host {
namespace {

// Eight pixels per step in portable vector types (SSE2 or NEON). Each pixel is built as two
// 16-bit halves in 16-bit lanes: one half holds two channels, the other the third channel and
// the opaque alpha; interleaving the halves gives the 32-bit pixels. A channel first goes to
// the top of its byte (c5 << 3); its low three bits are the same byte shifted down by five,
// masked so that nothing crosses into the neighbouring channel.
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));

template <Rgb32Order order>
void convert_span(const std::uint16_t* src, std::uint32_t* dst, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        U16x8 p;
        std::memcpy(&p, src + i, sizeof p);
        const U16x8 green = (p & 0x03E0) << 6;  // bits 11..15
        const U16x8 red = (p >> 7) & 0x00F8;    // bits 3..7
        const U16x8 blue = (p & 0x001F) << 3;   // bits 3..7
        // Low half: the channel of byte 0 and green; high half: the channel of byte 2 and alpha.
        U16x8 low = (order == Rgb32Order::argb8888 ? blue : red) | green;
        low |= (low >> 5) & 0x0707;
        U16x8 high = order == Rgb32Order::argb8888 ? red : blue;
        high |= (high >> 5) | 0xFF00;
        const U16x8 first = __builtin_shufflevector(low, high, 0, 8, 1, 9, 2, 10, 3, 11);
        const U16x8 second = __builtin_shufflevector(low, high, 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(dst + i, &first, sizeof first);
        std::memcpy(dst + i + 4, &second, sizeof second);
    }
    for (; i < count; ++i) dst[i] = rgb555_to_rgb32(src[i], order);
}

#if defined(TESKARN_CONVERT_AVX2)

// The same arithmetic sixteen pixels at a time: the conversion runs once per presented frame
// and, with eight-pixel steps, took twice as long as copying the bytes it writes.
template <Rgb32Order order>
__attribute__((target("avx2"))) void convert_span_avx2(const std::uint16_t* src, std::uint32_t* dst,
                                                       std::size_t count) {
    const __m256i green_mask = _mm256_set1_epi16(0x03E0);
    const __m256i red_mask = _mm256_set1_epi16(0x00F8);
    const __m256i blue_mask = _mm256_set1_epi16(0x001F);
    const __m256i low_bits = _mm256_set1_epi16(0x0707);
    const __m256i alpha = _mm256_set1_epi16(static_cast<short>(0xFF00));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i green = _mm256_slli_epi16(_mm256_and_si256(p, green_mask), 6);
        const __m256i red = _mm256_and_si256(_mm256_srli_epi16(p, 7), red_mask);
        const __m256i blue = _mm256_slli_epi16(_mm256_and_si256(p, blue_mask), 3);
        __m256i low = _mm256_or_si256(order == Rgb32Order::argb8888 ? blue : red, green);
        low = _mm256_or_si256(low, _mm256_and_si256(_mm256_srli_epi16(low, 5), low_bits));
        __m256i high = order == Rgb32Order::argb8888 ? red : blue;
        high = _mm256_or_si256(high, _mm256_or_si256(_mm256_srli_epi16(high, 5), alpha));
        // The unpacks interleave within 128-bit halves: pixels 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i a = _mm256_unpacklo_epi16(low, high);
        const __m256i b = _mm256_unpackhi_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8),
                            _mm256_permute2x128_si256(a, b, 0x31));
    }
    convert_span<order>(src + i, dst + i, count - i);
}

bool has_avx2() {
    return processor_has_avx2();
}

#endif

}  // namespace

void convert_rgb555_row(const std::uint16_t* src, std::uint32_t* dst, std::size_t count,
                        Rgb32Order order) {
#if defined(TESKARN_CONVERT_AVX2)
    if (has_avx2()) {
        if (order == Rgb32Order::argb8888) {
            convert_span_avx2<Rgb32Order::argb8888>(src, dst, count);
        } else {
            convert_span_avx2<Rgb32Order::abgr8888>(src, dst, count);
        }
        return;
    }
#endif
    if (order == Rgb32Order::argb8888) {
        convert_span<Rgb32Order::argb8888>(src, dst, count);
    } else {
        convert_span<Rgb32Order::abgr8888>(src, dst, count);
    }
}

void convert_rgb555_image(const std::uint16_t* src, int src_pitch, int width, int height, void* dst,
                          int dst_pitch, Rgb32Order order) {
    if (width <= 0 || height <= 0) return;
    auto* out = static_cast<unsigned char*>(dst);
    const auto w = static_cast<std::size_t>(width);
    if (src_pitch == width && dst_pitch == width * 4) {
        // One run over the whole picture when the rows are packed.
        convert_rgb555_row(src, reinterpret_cast<std::uint32_t*>(out), w * height, order);
        return;
    }
    for (int y = 0; y < height; ++y) {
        convert_rgb555_row(src + std::size_t(src_pitch) * y,
                           reinterpret_cast<std::uint32_t*>(out + std::size_t(dst_pitch) * y), w,
                           order);
    }
}

}  // namespace host
