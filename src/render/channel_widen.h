// The one rule for a 5-bit channel leaving the program as 8 bits (the window, exported PNG
// pictures), and the narrowing that takes such a picture back. The five bits are repeated into
// the low three, so 0 stays 0, 31 becomes 255 and the steps between are even; a shift alone
// would stop at 248 and every exported picture would come out darker than it is shown.
// No dependencies, so the platform layer can share it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t widen_channel5(std::uint32_t c5) {
    return (c5 << 3) | (c5 >> 2);
}

// The level whose widening is nearest to c8 (c8 x 31 / 255, rounded); undoes widen_channel5
// exactly, so a picture exported and read back gives the same pixels.
inline constexpr std::uint32_t narrow_channel8(std::uint32_t c8) {
    return (c8 * 31 + 127) / 255;
}

constexpr bool narrowing_undoes_widening() {
    for (std::uint32_t c = 0; c < 32; ++c) {
        if (narrow_channel8(widen_channel5(c)) != c) return false;
    }
    return true;
}
static_assert(narrowing_undoes_widening());
