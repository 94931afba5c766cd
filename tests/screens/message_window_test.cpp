// The message window: keys and buttons in both kinds of box, press-and-release clicks, hover
// without its sound at rest, a second box over the first, and the golden pictures.
#include "screens/message_window.h"

#include <algorithm>

#include "host/sjis.h"
#include "render/rect_ops.h"
#include "sound/sound_service.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

namespace {

using Type = host::ScriptedEvent::Type;

class MessageWindowTest : public ScreenFixture {
  protected:
    // Top-left of the box the window will open, and of its buttons.
    int box_x() const { return (800 - g_message_box_image.frame(0).width) / 2; }
    int box_y() const { return (600 - g_message_box_image.frame(0).height) / 2; }
    int button_y() const { return box_y() + 138 + 12; }
    int left_button_x(int kind) const {
        return box_x() + (kind == kMessageTwoButtons ? 106 : 169) + 47;
    }
    int right_button_x() const { return box_x() + 236 + 47; }

    int show(int kind) { return show_message_window(0, host::sjis("質問\n\n本文"), kind, 3); }
};

TEST_F(MessageWindowTest, KeysAndRightButtonInBothKinds) {
    struct Case {
        const char* name;
        int kind;
        Type type;
        int a;
        int expected;
        std::vector<int> expected_effects;
    };
    const Case cases[] = {
        {"enter, two buttons", kMessageTwoButtons, Type::key_down, host::VK_RETURN, 0, {3}},
        {"space, two buttons", kMessageTwoButtons, Type::key_down, host::VK_SPACE, 0, {3}},
        {"escape, two buttons", kMessageTwoButtons, Type::key_down, host::VK_ESCAPE, 1, {5}},
        {"enter, one button", kMessageOneButton, Type::key_down, host::VK_RETURN, 0, {3}},
        {"escape, one button", kMessageOneButton, Type::key_down, host::VK_ESCAPE, 1, {3}},
        {"right button, one button", kMessageOneButton, Type::button_down, 2, 1, {3}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        std::uint32_t t = backend.now_ms() + 200;
        at(t - 100, Type::mouse_move, 10, 10);
        at(t, c.type, c.a);
        std::size_t before = effects().size();
        EXPECT_EQ(show(c.kind), c.expected) << c.name;
        std::vector<int> e = effects();
        EXPECT_EQ(std::vector<int>(e.begin() + static_cast<long>(before), e.end()),
                  c.expected_effects)
            << c.name;
        EXPECT_GE(backend.now_ms(), t) << c.name;
    }
}

TEST_F(MessageWindowTest, RightButtonDoesNothingInATwoButtonBox) {
    std::uint32_t t = backend.now_ms();
    at(t + 100, Type::mouse_move, 10, 10);
    at(t + 200, Type::button_down, 2);
    at(t + 260, Type::button_up, 2);
    at(t + 1000, Type::key_down, host::VK_ESCAPE);
    EXPECT_EQ(show(kMessageTwoButtons), 1);
    EXPECT_GE(backend.now_ms(), t + 1000) << "answered only by the Escape key";
}

TEST_F(MessageWindowTest, ClickNeedsPressAndReleaseOnTheSameButton) {
    std::uint32_t t = backend.now_ms();
    int bx = left_button_x(kMessageTwoButtons), by = button_y();
    at(t + 100, Type::mouse_move, bx, by);
    at(t + 200, Type::button_down, 1);
    at(t + 300, Type::mouse_move, bx, by + 100);  // off the button, still pressed
    at(t + 400, Type::button_up, 1);              // released outside: no click
    at(t + 500, Type::mouse_move, bx, by);
    at(t + 600, Type::button_down, 1);
    at(t + 700, Type::mouse_move, bx, by + 100);
    at(t + 800, Type::mouse_move, bx, by);  // back on while pressing
    at(t + 900, Type::button_up, 1);        // released there: the click
    EXPECT_EQ(show(kMessageTwoButtons), 0);
    EXPECT_GE(backend.now_ms(), t + 900);
    std::vector<int> e = effects();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.back(), 3);
}

// A press that starts off every button and is dragged onto one clicks it when released there;
// the hover sound plays as the pointer arrives on it, once.
TEST_F(MessageWindowTest, APressStartedOffEveryButtonClicksTheOneItIsReleasedOn) {
    set_hover_callback([](Button*, int) { play_effect(19, 0); });
    const std::uint32_t t = backend.now_ms();
    const int bx = right_button_x(), by = button_y();
    at(t + 100, Type::mouse_move, 10, 10);
    at(t + 200, Type::button_down, 1);
    at(t + 300, Type::mouse_move, bx, by);  // onto NO, still pressed
    at(t + 400, Type::mouse_move, bx + 5, by);
    at(t + 500, Type::button_up, 1);
    EXPECT_EQ(show(kMessageTwoButtons), 1);
    EXPECT_GE(backend.now_ms(), t + 500);
    EXPECT_EQ(effects(), (std::vector<int>{19, 5}));
}

// A click answers on every pixel of a button, its last column and row included, and on none
// beside it. Positions are from the box's top-left: YES 106-199, NO 236-329, OK 169-262, all
// on rows 138-161. Where a click answers nothing, the Escape key answers at 1000 ms.
TEST_F(MessageWindowTest, ButtonsAnswerUpToTheirLastColumnAndRow) {
    constexpr int kNothing = -2;
    struct Case {
        const char* name;
        int kind;
        int x, y;  // from the box's top-left
        int expected;
    };
    const Case cases[] = {
        {"YES first column", kMessageTwoButtons, 106, 150, 0},
        {"YES last column", kMessageTwoButtons, 199, 150, 0},
        {"right of YES", kMessageTwoButtons, 200, 150, kNothing},
        {"left of YES", kMessageTwoButtons, 105, 150, kNothing},
        {"YES top row", kMessageTwoButtons, 150, 138, 0},
        {"above YES", kMessageTwoButtons, 150, 137, kNothing},
        {"YES last row", kMessageTwoButtons, 150, 161, 0},
        {"below YES", kMessageTwoButtons, 150, 162, kNothing},
        {"NO first column", kMessageTwoButtons, 236, 150, 1},
        {"left of NO", kMessageTwoButtons, 235, 150, kNothing},
        {"NO last column", kMessageTwoButtons, 329, 161, 1},
        {"right of NO", kMessageTwoButtons, 330, 150, kNothing},
        {"OK last column", kMessageOneButton, 262, 161, 0},
        {"right of OK", kMessageOneButton, 263, 150, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::uint32_t t = backend.now_ms();
        // A click that should answer and does not would leave the box waiting: closed at 5 s.
        backend.set_time_limit(static_cast<std::uint32_t>(backend.elapsed_ms()) + 5000);
        at(t + 100, Type::mouse_move, box_x() + c.x, box_y() + c.y);
        at(t + 200, Type::button_down, 1);
        at(t + 300, Type::button_up, 1);
        // Only where the click answers nothing: an event left over would reach the next case.
        if (c.expected == kNothing) at(t + 1000, Type::key_down, host::VK_ESCAPE);
        const int answer = show(c.kind);
        if (c.expected == kNothing) {
            EXPECT_EQ(answer, 1);
            EXPECT_GE(backend.now_ms(), t + 1000) << "answered by the Escape key only";
        } else {
            EXPECT_EQ(answer, c.expected);
            EXPECT_LT(backend.now_ms(), t + 1000) << "answered by the click";
        }
    }
}

TEST_F(MessageWindowTest, RestingPointerStartsInHoverWithoutTheHoverSound) {
    set_hover_callback([](Button*, int) { play_effect(19, 0); });
    // The pointer rests on YES before the box opens.
    at(backend.now_ms(), Type::mouse_move, left_button_x(kMessageTwoButtons), button_y());
    pump();
    take_input_snapshot();
    std::vector<std::uint16_t> first_frame;
    backend.on_present = [&](const std::uint16_t* p, int w, int h) {
        if (first_frame.empty()) first_frame.assign(p, p + w * h);
    };
    std::uint32_t t = backend.now_ms();
    at(t + 300, Type::mouse_move, right_button_x(), button_y());  // onto NO: one hover sound
    at(t + 600, Type::key_down, host::VK_RETURN);
    EXPECT_EQ(show(kMessageTwoButtons), 0);
    EXPECT_EQ(effects(), (std::vector<int>{19, 3}));
    // The first presented frame already shows YES highlighted: its plate differs from the
    // composed box (the work image) inside the button.
    ASSERT_FALSE(first_frame.empty());
    const std::uint16_t* composed = g_screen_work_image.pixels;
    int differing = 0;
    int x0 = box_x() + 106, y0 = box_y() + 138;
    for (int y = y0 + 2; y < y0 + 22; ++y) {
        for (int x = x0 + 2; x < x0 + 92; ++x)
            differing += first_frame[y * 800 + x] != composed[y * 800 + x];
    }
    EXPECT_GT(differing, 1000);
}

// The opaque pixels of a frame, decoded from its rows: (column, row) inside the frame's box.
std::vector<std::vector<bool>> shape_of(const V12Frame& f) {
    std::vector<std::vector<bool>> shape(f.height, std::vector<bool>(f.width, false));
    const std::uint8_t* p = f.rows;
    const auto u16 = [](const std::uint8_t* q) { return q[0] | (q[1] << 8); };
    for (int r = 0; r < f.stored_rows(); ++r) {
        const int length = u16(p);
        const std::uint8_t* q = p + 2;
        const std::uint8_t* end = q + length;
        p = end;
        if (length < 2) continue;
        int col = u16(q);
        q += 2;
        while (end - q >= 2) {
            const int run = u16(q);
            q += 2;
            for (int i = 0; i < run && col + i < f.width; ++i)
                shape[f.top_blank + r][col + i] = true;
            col += run;
            q += run;
            if (end - q < 2) break;
            col += u16(q);
            q += 2;
        }
    }
    return shape;
}

TEST_F(MessageWindowTest, SecondBoxIsComposedOverTheFirst) {
    // On a white screen every pixel around the box is darkened to 7/8 once for each shadow that
    // covers it: the shape at +3/+3 and at +4/+4, twice over with the second box. 5-bit levels
    // of white after 0 to 4 darkenings:
    const std::uint16_t level[5] = {31, 27, 23, 20, 17};
    const V12Frame& box = g_message_box_image.frame(0);
    const auto shape = shape_of(box);
    const int bx = box_x(), by = box_y();
    const auto in_box = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < box.width && y < box.height && shape[y][x];
    };
    std::fill(g_back_buffer_surface.pixels, g_back_buffer_surface.pixels + 800 * 600, 0x7FFF);
    at(backend.now_ms() + 100, Type::key_down, host::VK_RETURN);
    ASSERT_EQ(show(kMessageOneButton), 0);
    const std::vector<std::uint16_t> after_first(g_back_buffer_surface.pixels,
                                                 g_back_buffer_surface.pixels + 800 * 600);
    at(backend.now_ms() + 200, Type::key_down, host::VK_RETURN);
    ASSERT_EQ(show(kMessageOneButton), 0);
    const std::uint16_t* after_second = g_back_buffer_surface.pixels;
    int shadow_only = 0;
    for (int y = by - 2; y < by + box.height + 6; ++y) {
        for (int x = bx - 2; x < bx + box.width + 6; ++x) {
            const int i = y * 800 + x;
            if (in_box(x - bx, y - by)) {
                ASSERT_EQ(after_second[i], after_first[i])
                    << "box pixel (" << x << ", " << y << ") drawn again the same";
                continue;
            }
            const int covers = in_box(x - bx - 3, y - by - 3) + in_box(x - bx - 4, y - by - 4);
            shadow_only += covers > 0;
            ASSERT_EQ(after_first[i], level[covers] * 0x0421)
                << "first box, pixel (" << x << ", " << y << ") under " << covers << " shadows";
            ASSERT_EQ(after_second[i], level[2 * covers] * 0x0421)
                << "second box, pixel (" << x << ", " << y << ") under " << 2 * covers
                << " shadows";
        }
    }
    EXPECT_GT(shadow_only, box.width + box.height) << "the shadow shows right of and below the box";
}

// A picture in which every 5-bit level of each channel occurs, under the boxes of the goldens.
void paint_background() {
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            g_back_buffer_surface.pixels[y * 800 + x] =
                static_cast<std::uint16_t>((((x + y) % 32) << 10) | ((y % 32) << 5) | (x % 32));
        }
    }
}

TEST_F(MessageWindowTest, BoxesMatchTheGoldenPictures) {
    // The box, its shadow and a margin as presented. The message text and the button labels are
    // system-face text (drawn at run time, or painted into the default data at build time):
    // their boxes are left out.
    struct Case {
        const char* name;
        int kind;
        int boxes;
    };
    const Case cases[] = {{"message_box_ok", kMessageOneButton, 1},
                          {"message_box_yes_no", kMessageTwoButtons, 1},
                          {"message_box_twice", kMessageOneButton, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        paint_background();
        for (int i = 0; i < c.boxes; ++i) {
            at(backend.now_ms() + 100, Type::key_down, host::VK_RETURN);
            ASSERT_EQ(show(c.kind), 0);
        }
        const V12Frame& box = g_message_box_image.frame(0);
        const int bx = box_x(), by = box_y();
        golden::Picture p = golden::crop(g_back_buffer_surface.pixels, 800,
                                         {bx - 2, by - 2, box.width + 8, box.height + 8});
        // Three lines of text, 16 rows apart, each at most 18 rows high.
        p.leave_out({bx + 40, by + 50, box.width - 80, 2 * 16 + 18});
        const auto label = [&](int frame, int left) {
            const V12Frame& f = g_message_box_image.frame(frame);
            p.leave_out({bx + left, by + 138, f.width, f.height});
        };
        if (c.kind == kMessageOneButton) {
            label(2, 169);
        } else {
            label(4, 106);
            label(5, 236);
        }
        golden::expect_matches(c.name, p);
    }
}

TEST(HoverPulse, OpacityBetweenPointZeroEightFiveAndPointFourTwoFive) {
    struct Case {
        std::uint32_t frame;
        float opacity;
    };
    const Case cases[] = {{0, 0.085f},    {1, 0.10625f},  {16, 0.425f},
                          {17, 0.40375f}, {31, 0.10625f}, {32, 0.085f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(hover_opacity(c.frame), c.opacity) << c.frame;
}

}  // namespace
