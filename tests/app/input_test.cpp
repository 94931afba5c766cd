// The input snapshot screens read: clicks between snapshots, the clamped pointer, swapped mouse
// buttons and what an inactive window reports.
#include "app/input.h"

#include "support/program_fixture.h"

namespace {

using namespace host;

// Each test starts with the main window created, so the events that at_now pumps reach its
// handler.
class InputTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        create_main_window();
    }
    // Queues one scripted event stamped 0 and pumps at once, so each event is handled before the
    // next is added; a and b are x and y for a move and the button number for a press or release.
    void at_now(ScriptedEvent::Type type, int a = 0, int b = 0) {
        backend.add_event({0, type, a, b});
        pump();
    }
};

TEST_F(InputTest, ClickBetweenSnapshotsIsReportedOnceWithItsPosition) {
    at_now(ScriptedEvent::Type::mouse_move, 120, 130);
    at_now(ScriptedEvent::Type::button_down, 1);
    at_now(ScriptedEvent::Type::mouse_move, 300, 310);
    at_now(ScriptedEvent::Type::button_up, 1);
    // The press and the release are both handled before this snapshot, yet it still reports the
    // left bit and the press position, 120,130, not the later 300,310.
    take_input_snapshot();
    EXPECT_TRUE(g_input.buttons & kInputLeft);
    EXPECT_EQ(g_input.mouse_x, 120);
    EXPECT_EQ(g_input.mouse_y, 130);
    // The recorded click is used up by the first snapshot, so this one shows the button up and the
    // pointer where it is now.
    take_input_snapshot();
    EXPECT_FALSE(g_input.buttons & kInputLeft);
    EXPECT_EQ(g_input.mouse_x, 300);
}

TEST_F(InputTest, RightClickBehindALeftClickIsLost) {
    at_now(ScriptedEvent::Type::mouse_move, 10, 10);
    at_now(ScriptedEvent::Type::button_down, 2);
    at_now(ScriptedEvent::Type::button_up, 2);
    at_now(ScriptedEvent::Type::mouse_move, 20, 20);
    at_now(ScriptedEvent::Type::button_down, 1);
    at_now(ScriptedEvent::Type::button_up, 1);
    // Only one click is kept between snapshots: the left one at 20,20 replaces the right one at
    // 10,10, position included.
    take_input_snapshot();
    EXPECT_EQ(g_input.buttons & (kInputLeft | kInputRight), kInputLeft);
    EXPECT_EQ(g_input.mouse_x, 20);
    take_input_snapshot();
    EXPECT_EQ(g_input.buttons & (kInputLeft | kInputRight), 0);
}

TEST_F(InputTest, InactiveWindowReportsNoAsynchronousState) {
    at_now(ScriptedEvent::Type::mouse_move, 50, 50);
    at_now(ScriptedEvent::Type::button_down, 1);
    take_input_snapshot();  // consumes the recorded click
    // WM_ACTIVATEAPP with 0 makes the window inactive; after it, neither the recorded-press flag
    // nor a key held in the key state may set a bit.
    send(WM_ACTIVATEAPP, 0);
    g_main_window.state_flags |= CWind::kLeftDown;  // as if the press were still recorded
    input_key_state(VK_MBUTTON, true);
    take_input_snapshot();
    EXPECT_EQ(g_input.buttons & (kInputLeft | kInputCtrl), 0);
}

TEST_F(InputTest, PointerIsClampedToTheScreen) {
    // The screen is 800 by 600: -5 becomes 0 and 700 becomes 599; then 900 becomes 799 and -3
    // becomes 0.
    at_now(ScriptedEvent::Type::mouse_move, -5, 700);
    take_input_snapshot();
    EXPECT_EQ(g_input.mouse_x, 0);
    EXPECT_EQ(g_input.mouse_y, 599);
    at_now(ScriptedEvent::Type::mouse_move, 900, -3);
    take_input_snapshot();
    EXPECT_EQ(g_input.mouse_x, 799);
    EXPECT_EQ(g_input.mouse_y, 0);
}

TEST_F(InputTest, SwappedButtonsReadThePhysicalRightButtonAsPrimary) {
    g_buttons_swapped = 1;
    backend.set_buttons_swapped(true);
    at_now(ScriptedEvent::Type::mouse_move, 40, 40);
    at_now(ScriptedEvent::Type::button_down, 2);  // physical right = logical left
    take_input_snapshot();
    take_input_snapshot();  // the recorded click is gone; the held button keeps the bit
    EXPECT_TRUE(g_input.buttons & kInputLeft);
    at_now(ScriptedEvent::Type::button_up, 2);
    at_now(ScriptedEvent::Type::button_down, 1);  // physical left = logical right
    take_input_snapshot();
    EXPECT_EQ(g_input.buttons & (kInputLeft | kInputRight), kInputRight);
}

}  // namespace
