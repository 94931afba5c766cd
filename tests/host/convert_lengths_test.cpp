// The converter's wide steps, narrow steps and single pixels meet at every run length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/pixel_convert.h"

namespace host {
namespace {

TEST(ConvertRunLengths, EveryLengthAndOffsetConvertsExactlyWithinItsRun) {
    std::vector<std::uint16_t> src(80);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint16_t>(i * 40503u);
    for (const Rgb32Order order : {Rgb32Order::argb8888, Rgb32Order::abgr8888}) {
        // Offsets 0 and 1 start the source at two element positions, so each count is also tried
        // one pixel further along.
        for (std::size_t offset = 0; offset < 2; ++offset) {
            for (std::size_t count = 0; count <= 70; ++count) {
                SCOPED_TRACE(::testing::Message() << "offset " << offset << " count " << count);
                // The row is written from index 1 into a buffer filled with a guard value, so
                // dst[0] and dst[count + 1] catch any write before or past the run; when count is
                // 0 only the guards are checked.
                std::vector<std::uint32_t> dst(count + 4, 0xDEADBEEF);
                convert_rgb555_row(src.data() + offset, dst.data() + 1, count, order);
                EXPECT_EQ(dst[0], 0xDEADBEEFu);
                for (std::size_t i = 0; i < count; ++i) {
                    ASSERT_EQ(dst[i + 1], rgb555_to_rgb32(src[offset + i], order)) << "pixel " << i;
                }
                EXPECT_EQ(dst[count + 1], 0xDEADBEEFu);
            }
        }
    }
}

}  // namespace
}  // namespace host
