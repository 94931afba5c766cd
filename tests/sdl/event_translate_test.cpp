// SDL events translated into the program's window messages: keys and their state, the mouse,
// window events in order, quitting and display changes.
#include "host/sdl/event_translate.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// All the event builders use window 7, which tests check is passed through as window_id.
SDL_Event key_event(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod,
                    bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = 7;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // repeat set marks an auto-repeated press.
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 7;
    e.window.event = what;
    return e;
}

SDL_Event motion_event(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 7;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button_event(bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = 7;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// One key case: the SDL event to feed and the message and virtual key it should give.
struct KeyCase {
    const char* name;
    bool down;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    std::uint32_t message;  // WM_NULL: the key has no code and gives nothing
    // The virtual key expected both in wParam and in the key-state change.
    int vk;
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

// Each case runs on a fresh TranslateState, so no earlier key or modifier is held.
TEST_P(KeyTranslation, GivesMessageAndVirtualKey) {
    const KeyCase& c = GetParam();
    TranslateState state;
    const Translation t = translate_event(key_event(c.down, c.sym, c.scancode, c.mod), state);
    // A key with no code gives neither a message nor a key-state change.
    if (c.message == WM_NULL) {
        EXPECT_EQ(t.messages().size(), 0u);
        EXPECT_EQ(t.keys().size(), 0u);
        return;
    }
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.target, Translation::Target::event_window);
    EXPECT_EQ(t.window_id, 7u);
    EXPECT_TRUE(t.input);
    EXPECT_EQ(t.messages()[0].message, c.message);
    EXPECT_EQ(t.messages()[0].wParam, static_cast<WPARAM>(c.vk));
    // Released keys carry the transition and previous-state bits.
    const LPARAM released = (LPARAM(1) << 31) | (LPARAM(1) << 30);
    // On a first press with a fresh state, both bits are clear.
    EXPECT_EQ(t.messages()[0].lParam & released, c.down ? 0 : released);
    ASSERT_EQ(t.keys().size(), 1u);
    EXPECT_EQ(t.keys()[0].vk, c.vk);
}

// Letters follow the keycode (sym q on scancode A gives 0x51), while a keycode outside a-z falls
// back to the scancode's position (0x41). Both shifts give 0x10, keypad Enter gives Return's 0x0D,
// and Alt, a key under Alt, and F10 alone give WM_SYSKEYDOWN or WM_SYSKEYUP; F4 without Alt is a
// plain WM_KEYDOWN.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        KeyCase{"LetterA", true, SDLK_a, SDL_SCANCODE_A, 0, WM_KEYDOWN, 0x41},
        KeyCase{"LetterZUp", false, SDLK_z, SDL_SCANCODE_Z, 0, WM_KEYUP, 0x5A},
        KeyCase{"LetterFollowsLayout", true, SDLK_q, SDL_SCANCODE_A, 0, WM_KEYDOWN, 0x51},
        KeyCase{"CyrillicLayoutUsesPosition", true, 0x444, SDL_SCANCODE_A, 0, WM_KEYDOWN, 0x41},
        KeyCase{"Digit0", true, SDLK_0, SDL_SCANCODE_0, 0, WM_KEYDOWN, 0x30},
        KeyCase{"Digit9", true, SDLK_9, SDL_SCANCODE_9, 0, WM_KEYDOWN, 0x39},
        KeyCase{"F1", true, SDLK_F1, SDL_SCANCODE_F1, 0, WM_KEYDOWN, 0x70},
        KeyCase{"F8", true, SDLK_F8, SDL_SCANCODE_F8, 0, WM_KEYDOWN, 0x77},
        KeyCase{"F12", true, SDLK_F12, SDL_SCANCODE_F12, 0, WM_KEYDOWN, 0x7B},
        KeyCase{"Return", true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, WM_KEYDOWN, 0x0D},
        KeyCase{"KeypadEnter", true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, WM_KEYDOWN, 0x0D},
        KeyCase{"Escape", true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, WM_KEYDOWN, 0x1B},
        KeyCase{"Space", true, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, WM_KEYDOWN, 0x20},
        KeyCase{"Tab", true, SDLK_TAB, SDL_SCANCODE_TAB, 0, WM_KEYDOWN, 0x09},
        KeyCase{"LeftShift", true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, WM_KEYDOWN, 0x10},
        KeyCase{"RightShift", true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, WM_KEYDOWN,
                0x10},
        KeyCase{"RightCtrl", true, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, WM_KEYDOWN, 0x11},
        KeyCase{"ArrowLeft", true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, WM_KEYDOWN, 0x25},
        KeyCase{"ArrowDown", true, SDLK_DOWN, SDL_SCANCODE_DOWN, 0, WM_KEYDOWN, 0x28},
        KeyCase{"PageDown", true, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, WM_KEYDOWN, 0x22},
        KeyCase{"Keypad5", true, SDLK_KP_5, SDL_SCANCODE_KP_5, 0, WM_KEYDOWN, 0x65},
        KeyCase{"AltItself", true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, WM_SYSKEYDOWN, 0x12},
        KeyCase{"AltReleased", false, SDLK_LALT, SDL_SCANCODE_LALT, 0, WM_SYSKEYUP, 0x12},
        KeyCase{"AltF4", true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, WM_SYSKEYDOWN, 0x73},
        KeyCase{"AltF4Up", false, SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT, WM_SYSKEYUP, 0x73},
        KeyCase{"AltLetter", true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT, WM_SYSKEYDOWN, 0x58},
        KeyCase{"F10Alone", true, SDLK_F10, SDL_SCANCODE_F10, 0, WM_SYSKEYDOWN, 0x79},
        KeyCase{"F10Released", false, SDLK_F10, SDL_SCANCODE_F10, 0, WM_SYSKEYUP, 0x79},
        KeyCase{"F4WithoutAlt", true, SDLK_F4, SDL_SCANCODE_F4, 0, WM_KEYDOWN, 0x73},
        KeyCase{"UnknownKey", true, SDLK_MUTE, SDL_SCANCODE_MUTE, 0, WM_NULL, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The second event has repeat set; it still gives a key-down and leaves the key held.
TEST(KeyTranslationState, AutoRepeatGivesFurtherKeyDowns) {
    TranslateState state;
    const Translation first =
        translate_event(key_event(true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0), state);
    const Translation again =
        translate_event(key_event(true, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true), state);
    ASSERT_EQ(first.messages().size(), 1u);
    ASSERT_EQ(again.messages().size(), 1u);
    EXPECT_EQ(again.messages()[0].message, WM_KEYDOWN);
    EXPECT_EQ(again.messages()[0].wParam, WPARAM(VK_RETURN));
    // The repeat says the key was already down; the first press does not.
    EXPECT_EQ(first.messages()[0].lParam & (LPARAM(1) << 30), 0);
    EXPECT_NE(again.messages()[0].lParam & (LPARAM(1) << 30), 0);
    ASSERT_EQ(again.keys().size(), 1u);
    EXPECT_TRUE(again.keys()[0].down);
}

// Messages follow each physical key, while the key state follows the modifier set. Releasing left
// shift at step 2 gives WM_KEYUP, yet VK_SHIFT stays down because KMOD_RSHIFT is still set; it is
// released only at step 3, when no shift bit remains.
TEST(KeyTranslationState, ShiftStaysDownWhileEitherShiftIsHeld) {
    TranslateState state;
    // Event modifiers as they stand after each change.
    const SDL_Event steps[] = {
        key_event(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
        key_event(true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT),
        key_event(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_RSHIFT),
        key_event(false, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0),
    };
    const bool expected_down[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        const Translation t = translate_event(steps[i], state);
        ASSERT_EQ(t.keys().size(), 1u) << "step " << i;
        EXPECT_EQ(t.keys()[0].vk, VK_SHIFT) << "step " << i;
        EXPECT_EQ(t.keys()[0].down, expected_down[i]) << "step " << i;
        ASSERT_EQ(t.messages().size(), 1u);
        EXPECT_EQ(t.messages()[0].message, i < 2 ? WM_KEYDOWN : WM_KEYUP) << "step " << i;
    }
}

// The Alt press carries mod 0 and the release carries KMOD_LALT; each time the key's own up or
// down decides. The F4 presses pass state.modifiers, so their message shows whether Alt was left
// held (WM_SYSKEYDOWN) or released (WM_KEYDOWN).
TEST(KeyTranslationState, ModifierOwnBitAgreesWithTheEventEitherWay) {
    // Some sources report the modifier set from before the change: the key's own bit still counts.
    TranslateState state;
    Translation t = translate_event(key_event(true, SDLK_LALT, SDL_SCANCODE_LALT, 0), state);
    ASSERT_EQ(t.keys().size(), 1u);
    EXPECT_TRUE(t.keys()[0].down);
    t = translate_event(key_event(true, SDLK_F4, SDL_SCANCODE_F4, state.modifiers), state);
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.messages()[0].message, WM_SYSKEYDOWN);
    t = translate_event(key_event(false, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), state);
    ASSERT_EQ(t.keys().size(), 1u);
    EXPECT_FALSE(t.keys()[0].down);
    t = translate_event(key_event(true, SDLK_F4, SDL_SCANCODE_F4, state.modifiers), state);
    EXPECT_EQ(t.messages()[0].message, WM_KEYDOWN);
}

// One TranslateState is shared by every feed in a test, so earlier keys and buttons shape later
// messages.
class MouseTranslationTest : public ::testing::Test {
  protected:
    Translation feed(const SDL_Event& e) { return translate_event(e, state); }
    TranslateState state;
};

TEST_F(MouseTranslationTest, MoveCarriesClientPointAndFlags) {
    feed(key_event(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    feed(key_event(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LSHIFT | KMOD_LCTRL));
    feed(button_event(true, SDL_BUTTON_RIGHT, 5, 5));
    // Shift, Ctrl and the right button are all held when the move arrives.
    const Translation t = feed(motion_event(-10, 599));
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.messages()[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(t.messages()[0].wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
    // A point left of the window keeps its sign as a 16-bit value.
    EXPECT_EQ(lo_word(t.messages()[0].lParam), 0xFFF6);
    EXPECT_EQ(static_cast<std::int16_t>(lo_word(t.messages()[0].lParam)), -10);
    EXPECT_EQ(hi_word(t.messages()[0].lParam), 599);
    // A move changes no key state.
    EXPECT_EQ(t.keys().size(), 0u);
}

struct ButtonCase {
    Uint8 button;
    std::uint32_t down_message;
    std::uint32_t up_message;
    WPARAM flag;
    int vk;
};

TEST_F(MouseTranslationTest, ButtonsGiveTheirMessagesFlagsAndKeyState) {
    const ButtonCase cases[] = {
        {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, VK_LBUTTON},
        {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, VK_RBUTTON},
        {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, VK_MBUTTON},
    };
    // Each up releases its button, so every case starts with no button held.
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.vk);
        const Translation down = feed(button_event(true, c.button, 123, 45));
        ASSERT_EQ(down.messages().size(), 1u);
        EXPECT_EQ(down.messages()[0].message, c.down_message);
        // The up below carries 0, since that button was the only one held.
        EXPECT_EQ(down.messages()[0].wParam, c.flag);  // the pressed button is already held
        EXPECT_EQ(down.messages()[0].lParam, make_lparam(123, 45));
        ASSERT_EQ(down.keys().size(), 1u);
        EXPECT_EQ(down.keys()[0].vk, c.vk);
        EXPECT_TRUE(down.keys()[0].down);

        const Translation up = feed(button_event(false, c.button, 124, 46));
        ASSERT_EQ(up.messages().size(), 1u);
        EXPECT_EQ(up.messages()[0].message, c.up_message);
        EXPECT_EQ(up.messages()[0].wParam, 0u);
        EXPECT_EQ(up.messages()[0].lParam, make_lparam(124, 46));
        ASSERT_EQ(up.keys().size(), 1u);
        EXPECT_FALSE(up.keys()[0].down);
    }
}

TEST_F(MouseTranslationTest, WheelGivesSignedTravelAtTheScreenPoint) {
    state.origin_x = 100;
    state.origin_y = 50;
    // The wheel event carries no point, so the point comes from the last motion (10, 20) plus the
    // origin (100, 50): (110, 70).
    feed(motion_event(10, 20));
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = 7;
    e.wheel.y = -1;
    Translation t = feed(e);
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.messages()[0].message, WM_MOUSEWHEEL);
    // One notch down is -WHEEL_DELTA.
    EXPECT_EQ(static_cast<std::int16_t>(hi_word(t.messages()[0].wParam)), -WHEEL_DELTA);
    EXPECT_EQ(t.messages()[0].lParam, make_lparam(110, 70));

    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e.wheel.y = -2;
    t = feed(e);
    ASSERT_EQ(t.messages().size(), 1u);
    // Flipped direction inverts the sign: y = -2 gives 2 * WHEEL_DELTA.
    EXPECT_EQ(static_cast<std::int16_t>(hi_word(t.messages()[0].wParam)), 2 * WHEEL_DELTA);

    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.y = 1000;  // far beyond a 16-bit travel: must not turn negative
    t = feed(e);
    ASSERT_EQ(t.messages().size(), 1u);
    // 1000 notches of 120 would exceed 32767; only a positive travel is required.
    EXPECT_GT(static_cast<std::int16_t>(hi_word(t.messages()[0].wParam)), 0);
}

// A window event and the messages it should give, in order, plus whether it should ask for a
// repaint.
struct WindowCase {
    const char* name;
    Uint8 event;
    std::vector<TranslatedMessage> messages;
    bool invalidate;
};

class WindowTranslation : public ::testing::TestWithParam<WindowCase> {};

// Window events are never counted as input, and only Exposed asks for a repaint.
TEST_P(WindowTranslation, GivesMessagesInOrder) {
    const WindowCase& c = GetParam();
    TranslateState state;
    const Translation t = translate_event(window_event(c.event), state);
    EXPECT_EQ(t.invalidate, c.invalidate);
    EXPECT_FALSE(t.input);
    EXPECT_EQ(t.window_id, 7u);
    ASSERT_EQ(t.messages().size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.messages()[i].message, c.messages[i].message);
        EXPECT_EQ(t.messages()[i].wParam, c.messages[i].wParam);
        EXPECT_EQ(t.messages()[i].lParam, c.messages[i].lParam);
    }
}

// Gaining focus sends WM_ACTIVATEAPP before WM_ACTIVATE, while losing it reverses the order.
// Minimising sends WM_SIZE first, then WM_ACTIVATE with 1 in its high word. Restoring activates
// first, then sizes to 800 x 600 from a fresh state. Moved sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTranslation,
    ::testing::Values(WindowCase{"FocusGained",
                                 SDL_WINDOWEVENT_FOCUS_GAINED,
                                 {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}},
                                 false},
                      WindowCase{"FocusLost",
                                 SDL_WINDOWEVENT_FOCUS_LOST,
                                 {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, 0, 0}},
                                 false},
                      WindowCase{"Minimised",
                                 SDL_WINDOWEVENT_MINIMIZED,
                                 {{WM_SIZE, SIZE_MINIMIZED, 0},
                                  {WM_ACTIVATE, WA_INACTIVE | (WPARAM(1) << 16), 0}},
                                 false},
                      WindowCase{"Restored",
                                 SDL_WINDOWEVENT_RESTORED,
                                 {{WM_ACTIVATE, WA_ACTIVE, 0},
                                  {WM_SIZE, SIZE_RESTORED, make_lparam(800, 600)}},
                                 false},
                      WindowCase{"Close", SDL_WINDOWEVENT_CLOSE, {{WM_CLOSE, 0, 0}}, false},
                      WindowCase{"Exposed", SDL_WINDOWEVENT_EXPOSED, {}, true},
                      WindowCase{"Moved", SDL_WINDOWEVENT_MOVED, {}, false}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// SDL_QUIT names no window, so its WM_CLOSE is aimed at the main window.
TEST(AppTranslation, QuitClosesTheMainWindow) {
    TranslateState state;
    SDL_Event e{};
    e.type = SDL_QUIT;
    const Translation t = translate_event(e, state);
    EXPECT_EQ(t.target, Translation::Target::main_window);
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.messages()[0].message, WM_CLOSE);
}

TEST(AppTranslation, DisplayChangeCarriesDepthAndSize) {
    // Depth and size come from the state, not from the event.
    TranslateState state;
    state.display_bits = 16;
    state.display_width = 1280;
    state.display_height = 1024;
    SDL_Event e{};
    e.type = SDL_DISPLAYEVENT;
    e.display.event = SDL_DISPLAYEVENT_CONNECTED;
    const Translation t = translate_event(e, state);
    EXPECT_EQ(t.target, Translation::Target::main_window);
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_EQ(t.messages()[0].message, WM_DISPLAYCHANGE);
    EXPECT_EQ(t.messages()[0].wParam, 16u);
    EXPECT_EQ(t.messages()[0].lParam, make_lparam(1280, 1024));
}

}  // namespace
}  // namespace host
