// The software cursor: clipped at the screen's edges exactly as the whole cursor would be, its
// hot spot on the pointer.
#include <vector>

#include "app/input.h"
#include "support/screen_fixture.h"

namespace {

class CursorTest : public ScreenFixture {};

TEST_F(CursorTest, CursorAtTheCornerIsTheClippedPartOfTheWholeCursor) {
    std::uint16_t* screen = g_back_buffer_surface.pixels;
    // Lit (additive) drawing has no edge blending, so the clipped cursor must equal the
    // matching part of the cursor drawn whole.
    g_input = InputSnapshot{kInputCtrl, 200, 200};
    draw_cursor();
    std::vector<std::uint16_t> whole(screen, screen + 800 * 600);
    std::fill(screen, screen + 800 * 600, 0);
    g_input = InputSnapshot{kInputCtrl, 0, 0};
    draw_cursor();
    int inked = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The corner cursor's image pixel (x + 33, y + 9) lands at (x, y); the whole one at
            // (x + 200, y + 200).
            ASSERT_EQ(screen[y * 800 + x], whole[(y + 200) * 800 + x + 200]) << x << "," << y;
            inked += screen[y * 800 + x] != 0;
        }
    }
    EXPECT_GT(inked, 0) << "part of the cursor shows at the corner";
    for (int y = 200; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) ASSERT_EQ(screen[y * 800 + x], 0) << "drawn outside its box";
    }
}

TEST_F(CursorTest, HotSpotSitsAtThePointer) {
    std::uint16_t* screen = g_back_buffer_surface.pixels;
    g_input = InputSnapshot{0, 400, 300};
    draw_cursor();
    EXPECT_NE(screen[300 * 800 + 400], 0) << "the tip is drawn at the pointer";
    EXPECT_EQ(screen[299 * 800 + 399], 0) << "nothing above and left of the tip";
}

}  // namespace
