// Tall frames (a glyph sheet) are entered deep inside through row marks built at load: what a
// clip shows must equal the same rows of the frame drawn whole.
#include <vector>

#include <gtest/gtest.h>

#include "render/blit.h"
#include "render/v12_image.h"
#include "render/v12_test_builder.h"

namespace {

TEST(TallFrame, ClipStartingAtAnyRowShowsTheSameRowsAsTheWholeFrame) {
    // 300 stored rows of different lengths (zero-length rows included), 2 blank rows on top.
    v12test::Frame f;
    f.width = 24;
    f.height = 303;
    f.top = 2;
    f.bottom = 1;
    for (int r = 0; r < 300; ++r) {
        v12test::Row row;
        if (r % 7 == 3) {
            row.zero_length = true;
        } else {
            std::uint16_t start = static_cast<std::uint16_t>(r % 11);
            std::vector<std::uint8_t> px(static_cast<std::size_t>(1 + r % 9),
                                         static_cast<std::uint8_t>(1 + r % 250));
            row.runs.push_back({start, px});
        }
        f.rows.push_back(row);
    }
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<std::uint8_t>(i);
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({palette}, {f})), 0);
    ASSERT_NE(image.marked_frame(0).row_marks, nullptr);

    std::vector<std::uint16_t> whole(24 * 303, 0);
    Surface all{whole.data(), 0, 0, 24, 303, 48};
    draw_frame(image, 0, all, all, 0, 0);
    for (int top : {0, 1, 2, 3, 31, 33, 34, 65, 66, 97, 150, 290, 301, 302}) {
        std::vector<std::uint16_t> part(24 * 303, 0);
        Surface target{part.data(), 0, 0, 24, 303, 48};
        Surface clip{nullptr, 0, top, 24, 303 - top, 0};
        draw_frame(image, 0, target, clip, 0, 0);
        for (int y = 0; y < 303; ++y) {
            for (int x = 0; x < 24; ++x) {
                std::uint16_t expected = y >= top ? whole[y * 24 + x] : 0;
                ASSERT_EQ(part[y * 24 + x], expected)
                    << "clip from row " << top << ", pixel " << x << "," << y;
            }
        }
    }
}

}  // namespace
