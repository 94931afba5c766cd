// The button manager step by step: where a press starts, where it is released, and when the
// hover sound plays, on a table of two buttons side by side.
#include "screens/buttons.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/input.h"

namespace {

struct Step {
    int x, y;      // the pointer
    bool pressed;  // the left button
    int result;    // what update_buttons answers
    std::uint8_t state0, state1;
    int hovers;  // hover callbacks so far
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

constexpr int kOff = 5;  // a column left of both buttons
constexpr int kOn0 = 20, kOn1 = 60, kRow = 15;
constexpr std::uint8_t I = kButtonIdle, H = kButtonHover, P = kButtonPressed, C = kButtonClicked;

int g_hovers = 0;

class ButtonManagerTest : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        reset_button_manager();
        g_hovers = 0;
        set_hover_callback([](Button*, int) { ++g_hovers; });
    }
    void TearDown() override {
        reset_button_manager();
        g_input = InputSnapshot{};
    }
};

TEST_P(ButtonManagerTest, AnswersAndStatesStepByStep) {
    Button table[2];
    table[0] = Button{10, 10, 30, 10, nullptr, kButtonIdle};
    table[1] = Button{50, 10, 30, 10, nullptr, kButtonIdle};
    const Surface target{};
    int n = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++ << " at " << s.x << "," << s.y
                                        << (s.pressed ? " pressed" : ""));
        g_input.mouse_x = s.x;
        g_input.mouse_y = s.y;
        EXPECT_EQ(update_buttons(target, table, 2, s.pressed), s.result);
        EXPECT_EQ(table[0].state, s.state0);
        EXPECT_EQ(table[1].state, s.state1);
        EXPECT_EQ(g_hovers, s.hovers);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ButtonManagerTest,
    ::testing::Values(
        // Pressed outside every button, dragged onto the first and released there: a click,
        // and the hover sound as the pointer arrives.
        Scenario{"DraggedOntoTheFirst",
                 {{kOff, kRow, true, -1, I, I, 0},
                  {kOn0, kRow, true, 0, P, I, 1},
                  {kOn0, kRow, false, 0, C, I, 1},
                  {kOn0, kRow, false, 0, C, I, 1}}},
        // The same onto the second, whose index is past the first.
        Scenario{"DraggedOntoTheSecond",
                 {{kOff, kRow, true, -1, I, I, 0},
                  {kOn1, kRow, true, 1, I, P, 1},
                  {kOn1, kRow, false, 1, I, C, 1}}},
        // Hovered first (one sound), left, then pressed outside and dragged back on: the
        // pointer arrives again, so the sound plays again.
        Scenario{"HoveredLeftThenDraggedBack",
                 {{kOn0, kRow, false, 0, H, I, 1},
                  {kOff, kRow, false, -1, I, I, 1},
                  {kOff, kRow, true, -1, I, I, 1},
                  {kOn0, kRow, true, 0, P, I, 2},
                  {kOn0, kRow, false, 0, C, I, 2}}},
        // Pressed on the first, dragged off (still its press, shown idle) and back: the pointer
        // never left the press, so no second sound; released there, a click.
        Scenario{"PressedDraggedOffAndBack",
                 {{kOn0, kRow, false, 0, H, I, 1},
                  {kOn0, kRow, true, 0, P, I, 1},
                  {kOff, kRow, true, 0, I, I, 1},
                  {kOn0, kRow, true, 0, P, I, 1},
                  {kOn0, kRow, false, 0, C, I, 1}}},
        // Pressed on the first and released outside: no click.
        Scenario{"ReleasedOutside",
                 {{kOn0, kRow, true, 0, P, I, 1},
                  {kOff, kRow, true, 0, I, I, 1},
                  {kOff, kRow, false, -1, I, I, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
