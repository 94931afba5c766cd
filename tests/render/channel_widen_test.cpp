// Widening 5-bit channels to 8 bits: the same rule for presentation and for exported pictures,
// full range and exactly reversible.
#include "render/channel_widen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/pixel_convert.h"

namespace {

// The window shows every picture through the presentation converter; exported pictures use the
// shared rule. Both must give the same bytes for every pixel, or an export looks different from
// the screen.
TEST(ChannelWiden, PresentationWidensEveryPixelByTheSharedRule) {
    std::vector<std::uint16_t> all(32768);
    for (std::uint32_t p = 0; p < all.size(); ++p) all[p] = static_cast<std::uint16_t>(p);
    std::vector<std::uint32_t> shown(all.size());
    host::convert_rgb555_row(all.data(), shown.data(), all.size(), host::Rgb32Order::argb8888);
    int wrong = 0;
    for (std::uint32_t p = 0; p < all.size() && wrong < 5; ++p) {
        const std::uint32_t expected = 0xFF000000u | widen_channel5((p >> 10) & 31) << 16 |
                                       widen_channel5((p >> 5) & 31) << 8 | widen_channel5(p & 31);
        if (shown[p] != expected) ++wrong;
        EXPECT_EQ(shown[p], expected) << "pixel " << p;
    }
}

TEST(ChannelWiden, FullRangeAndExactlyUndone) {
    EXPECT_EQ(widen_channel5(0), 0u);
    EXPECT_EQ(widen_channel5(31), 255u);
    for (std::uint32_t c = 0; c < 32; ++c) {
        EXPECT_EQ(narrow_channel8(widen_channel5(c)), c) << "level " << c;
        if (c > 0) {
            EXPECT_GT(widen_channel5(c), widen_channel5(c - 1)) << "level " << c;
        }
    }
    // Every byte narrows to the level whose widening is nearest.
    for (std::uint32_t c8 = 0; c8 < 256; ++c8) {
        const std::uint32_t c5 = narrow_channel8(c8);
        ASSERT_LE(c5, 31u) << "byte " << c8;
        const int here = static_cast<int>(widen_channel5(c5)) - static_cast<int>(c8);
        for (std::uint32_t other : {c5 - 1, c5 + 1}) {
            if (other > 31) continue;
            const int there = static_cast<int>(widen_channel5(other)) - static_cast<int>(c8);
            EXPECT_LE(std::abs(here), std::abs(there)) << "byte " << c8 << " narrows to " << c5;
        }
    }
}

}  // namespace
