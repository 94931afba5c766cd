// What the processor offers the drawing routines' vector forms, found in this one place. Each
// routine keeps its plain form beside its vector form and picks one at a single point by asking
// here; tests switch the vector forms off to compare the two.
#pragma once

#include <cstdint>

// Eight 16-bit lanes: SSE2 on x86-64, NEON elsewhere; every processor the program runs on has
// them, so forms written with these need no check.
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));

#if defined(__x86_64__)
#include <immintrin.h>

// Marks a function compiled for 256-bit integer vectors (AVX2). Such a function is called only
// when avx2_forms_in_use() says so.
#define TESKARN_TARGET_AVX2 __attribute__((target("avx2")))

// (a * b) >> 16 per lane. One instruction here; written generically, some compilers widen it to
// 32-bit lanes and back.
inline U16x8 mul_high_u16(U16x8 a, U16x8 b) {
    return reinterpret_cast<U16x8>(
        _mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#else
// Elsewhere the mark is empty and the function is never chosen.
#define TESKARN_TARGET_AVX2

inline U16x8 mul_high_u16(U16x8 a, U16x8 b) {
    typedef std::uint32_t U32x8 __attribute__((vector_size(32)));
    return __builtin_convertvector(
        (__builtin_convertvector(a, U32x8) * __builtin_convertvector(b, U32x8)) >> 16, U16x8);
}
#endif

// Whether the routines take their AVX2 forms: the processor runs AVX2 (host::processor_has_avx2)
// and the vector forms are in use.
bool avx2_forms_in_use();
// Vector forms are used by default; off, every routine takes its plain form.
void use_vector_forms(bool on);
bool vector_forms_in_use();
