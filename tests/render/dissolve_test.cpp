// The dissolve: each of the nine steps fills its cell of the 3x3 lattice, every pixel copied
// once, the golden picture, and the row blend.
#include "render/dissolve.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <utility>
#include <vector>

#include "support/golden.h"

namespace {

Surface view(std::vector<std::uint16_t>& pixels, int width, int height) {
    Surface s;
    s.pixels = pixels.data();
    s.width = width;
    s.height = height;
    return s;
}

// The pixels step s writes: the source holds non-zero values and the target starts at zero.
std::set<std::pair<int, int>> copied_by(int s, int width, int height, int target_width) {
    std::vector<std::uint16_t> source(width * height);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint16_t>(i + 1);
    std::vector<std::uint16_t> target(target_width * (height + 1), 0);
    dissolve_step(s, view(source, width, height), view(target, target_width, height + 1));
    std::set<std::pair<int, int>> out;
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; x < target_width; ++x) {
            const std::uint16_t p = target[y * target_width + x];
            if (p == 0) continue;
            EXPECT_LT(x, width);
            EXPECT_LT(y, height);
            EXPECT_EQ(p, y * width + x + 1)
                << "pixel (" << x << "," << y << ") holds another source pixel";
            out.insert({x, y});
        }
    }
    return out;
}

TEST(DissolveStep, CopiesItsLatticeCell) {
    EXPECT_EQ(copied_by(0, 4, 4, 4),
              (std::set<std::pair<int, int>>{{0, 0}, {3, 0}, {0, 3}, {3, 3}}));
    EXPECT_EQ(copied_by(1, 4, 4, 4), (std::set<std::pair<int, int>>{{2, 2}}));
    EXPECT_TRUE(copied_by(1, 4, 2, 4).empty());  // row offset 2 is beyond a 2-row source
}

TEST(DissolveStep, EachOfTheNineStepsFillsItsCellOfThe3x3Lattice) {
    // Step s fills the cell (column, row) of every 3 x 3 square; a 6 x 5 source holds four
    // squares, the lower two cut after their second row.
    struct Cell {
        int column, row;
    };
    const Cell cells[9] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {1, 0}, {1, 2}, {0, 1}, {2, 1}};
    for (int s = 0; s < 9; ++s) {
        std::set<std::pair<int, int>> expected;
        for (int y = cells[s].row; y < 5; y += 3) {
            for (int x = cells[s].column; x < 6; x += 3) expected.insert({x, y});
        }
        EXPECT_EQ(copied_by(s, 6, 5, 6), expected) << "step " << s;
    }
}

TEST(DissolveStep, NineStepsCopyEveryPixelOnce) {
    for (const auto& [width, height] : {std::pair{4, 4}, std::pair{10, 7}, std::pair{31, 5},
                                        std::pair{50, 4}, std::pair{800, 6}}) {
        std::vector<int> count(width * height, 0);
        for (int s = 0; s < 9; ++s) {
            for (const auto& [x, y] : copied_by(s, width, height, width + 3))
                ++count[y * width + x];
        }
        EXPECT_EQ(std::count(count.begin(), count.end(), 1), width * height)
            << width << "x" << height;
    }
}

TEST(DissolveStep, StepsMatchTheGoldenPicture) {
    // A 14 x 10 source over a different picture (rows of 16 pixels), the target after each of
    // the nine steps left to right.
    std::vector<std::uint16_t> source(14 * 10);
    std::vector<std::uint16_t> target(16 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (x < 14)
                source[y * 14 + x] = static_cast<std::uint16_t>(((2 * x) << 10) | ((3 * y) << 5));
            target[y * 16 + x] = static_cast<std::uint16_t>((2 * x) | ((31 - 3 * y) << 5));
        }
    }
    std::vector<golden::Picture> steps;
    for (int s = 0; s < 9; ++s) {
        dissolve_step(s, view(source, 14, 10), view(target, 16, 10));
        steps.push_back(golden::crop(target.data(), 16, {0, 0, 16, 10}));
    }
    golden::expect_matches("dissolve_steps", golden::tile(steps));
}

TEST(BlendRow, WeighsSourceAgainstDestinationPerChannel) {
    std::vector<std::uint16_t> source = {0x7FFF, 0x0000, 0x7C00, 0x1234};
    std::vector<std::uint16_t> destination = {0x0000, 0x7FFF, 0x001F, 0x4321};
    blend_row(3, destination.data(), source.data(), 0.25f);  // l = 64, m = 192
    EXPECT_EQ(destination[0], 0x1CE7);                       // 248 * 64 >> 8 = 62 -> 7
    EXPECT_EQ(destination[1], (23 << 10) | (23 << 5) | 23);  // 248 * 192 >> 8 = 186 -> 23
    EXPECT_EQ(destination[2], (7 << 10) | 23);
    EXPECT_EQ(destination[3], 0x4321);  // beyond n
}

}  // namespace
