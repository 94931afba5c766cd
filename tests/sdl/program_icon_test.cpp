// The program's icon as drawn for the desktop: its shapes and colours at every theme size.
#include "host/program_icon.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ProgramIcon, RoundedBlueTileWithAGoldRingAndLetter) {
    const std::vector<std::uint32_t> icon = icon_resource(kProgramIconResource);
    ASSERT_EQ(icon.size(), std::size_t(kProgramIconSize * kProgramIconSize));
    enum class Look { clear, blue, gold };
    struct Point {
        int x, y;
        Look look;
    };
    const Point points[] = {
        {0, 0, Look::clear},  {63, 0, Look::clear}, {0, 63, Look::clear}, {63, 63, Look::clear},
        {32, 1, Look::blue},  {1, 32, Look::blue},  {20, 44, Look::blue},  // inside the ring
        {32, 10, Look::gold},                                              // the ring, above
        {54, 32, Look::gold},                                              // the ring, right
        {24, 22, Look::gold},                                              // the T's bar
        {32, 40, Look::gold},                                              // its stem
    };
    for (const Point& p : points) {
        const std::uint32_t c = icon[static_cast<std::size_t>(p.y) * kProgramIconSize + p.x];
        const unsigned a = c >> 24, r = (c >> 16) & 0xFF, b = c & 0xFF;
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ") = " << std::hex << c);
        switch (p.look) {
            case Look::clear:
                EXPECT_EQ(a, 0u);
                break;
            case Look::blue:
                EXPECT_EQ(a, 255u);
                EXPECT_GT(b, r);
                break;
            case Look::gold:
                EXPECT_EQ(a, 255u);
                EXPECT_GT(r, 200u);
                EXPECT_GT(r, b + 100);
                break;
        }
    }
    EXPECT_TRUE(icon_resource(kProgramIconResource + 1).empty());
}

// The desktop icons of the packages are drawn at each theme size by the same code: the same
// tile, ring and letter at every size, and the 64-pixel one is the window's icon exactly.
TEST(ProgramIcon, DrawnAtEveryThemeSizeWithTheSameShapes) {
    EXPECT_EQ(draw_program_icon(kProgramIconSize), icon_resource(kProgramIconResource));
    EXPECT_TRUE(draw_program_icon(0).empty());
    struct Spot {
        float x, y;  // on the unit square
        bool clear, gold;
    };
    const Spot spots[] = {
        {0.0f, 0.0f, true, false},    // rounded corner (partly covered at 16)
        {0.99f, 0.99f, true, false},  // rounded corner
        {0.5f, 0.01f, false, false},  // the tile's top edge, blue
        {0.35f, 0.6f, false, false},  // inside the ring, blue
        {0.5f, 0.155f, false, true},  // the ring, above
        {0.5f, 0.345f, false, true},  // the T's bar
    };
    for (int size : {16, 32, 48, 128, 256}) {
        const std::vector<std::uint32_t> icon = draw_program_icon(size);
        ASSERT_EQ(icon.size(), std::size_t(size) * size) << "size " << size;
        for (const Spot& s : spots) {
            const int px = static_cast<int>(s.x * size), py = static_cast<int>(s.y * size);
            const std::uint32_t c = icon[static_cast<std::size_t>(py) * size + px];
            const unsigned a = c >> 24, r = (c >> 16) & 0xFF, b = c & 0xFF;
            SCOPED_TRACE(testing::Message()
                         << "size " << size << " (" << px << ", " << py << ") = " << std::hex << c);
            if (s.clear) {
                EXPECT_LT(a, 64u);
            } else {
                EXPECT_EQ(a, 255u);
                EXPECT_EQ(r > b, s.gold);
            }
        }
    }
}

}  // namespace
}  // namespace host
