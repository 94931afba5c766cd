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

}  // namespace
}  // namespace host
