// SDL's own event sequences for what a user does to the window, through the translation into
// the real main window: its flags and recorded input after each step. The scripted backend
// posts the order the program was written for; these are the orders SDL actually reports.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/sdl/event_translate.h"
#include "support/program_fixture.h"

namespace {

using namespace host;

// Builds a window event for window 1; every other field stays zero from the value-initialisation,
// so only the kind of window event varies between the sequences.
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 1;
    e.window.event = what;
    return e;
}

// Key event for window 1, with type and state both following `down`. The sequences pass KMOD_LALT
// on every key pressed or released while Alt is held, and mod 0 on the release of Alt itself.
SDL_Event key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = 1;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// Left-button press or release at (x, y) in window 1.
SDL_Event button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = 1;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The minimise of X11: the window is unmapped (hidden, minimised), then it loses the focus.
const std::vector<SDL_Event> kMinimise = {window(SDL_WINDOWEVENT_HIDDEN),
                                          window(SDL_WINDOWEVENT_MINIMIZED),
                                          window(SDL_WINDOWEVENT_FOCUS_LOST)};
// The restore: mapped again (shown, restored), repainted, and focused.
const std::vector<SDL_Event> kRestore = {
    window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_RESTORED),
    window(SDL_WINDOWEVENT_EXPOSED), window(SDL_WINDOWEVENT_FOCUS_GAINED)};

// The three main-window flag bits the test masks with, so other flags of the window never enter
// the comparison.
constexpr std::uint32_t kActive = CWindMain::kActive;
constexpr std::uint32_t kMinimised = CWindMain::kMinimised;
constexpr std::uint32_t kLeftClick = CWindMain::kLeftClick;

// Expected state after a step. The flags are compared after masking with kActive, kMinimised and
// kLeftClick, while both key fields are compared whole.
struct Expect {
    std::uint32_t flags;  // window flags 0x01, 0x04, 0x08
    std::uint16_t control_keys;
    std::uint16_t function_keys;
    bool open;  // false: destroyed, with the quit message 0 waiting
};

// One user action: all its SDL events are fed in order, then the queue is pumped once, then
// `expect` is checked.
struct Step {
    const char* what;
    std::vector<SDL_Event> events;
    Expect expect;
};

// Steps run in order on one main window and one TranslateState, so each step starts from what the
// earlier ones left. For example, in CloseWhileMinimised the close still sees kMinimised.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// In FocusOutAndInWithKeysHeld, Shift and Enter record kShift | kEnter. Losing the focus clears
// both the flags and the keys to 0, and regaining it sets kActive alone while the keys stay 0.
const Sequence kSequences[] = {
    {"MinimiseAndRestore",
     {{"minimise", kMinimise, {kMinimised, 0, 0, true}},
      {"restore", kRestore, {kActive, 0, 0, true}}}},
    {"FocusLeavesBeforeTheMinimise",
     {{"focus out, then minimise",
       {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_HIDDEN),
        window(SDL_WINDOWEVENT_MINIMIZED)},
       {kMinimised, 0, 0, true}},
      {"focus in while still minimised, then restore",
       {window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_SHOWN),
        window(SDL_WINDOWEVENT_RESTORED)},
       {kActive, 0, 0, true}}}},
    {"FocusOutAndInWithKeysHeld",
     {{"Shift and Enter held",
       {key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
        key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LSHIFT)},
       {kActive, CWindMain::kShift | CWindMain::kEnter, 0, true}},
      {"focus out", {window(SDL_WINDOWEVENT_FOCUS_LOST)}, {0, 0, 0, true}},
      {"focus in", {window(SDL_WINDOWEVENT_FOCUS_GAINED)}, {kActive, 0, 0, true}}}},
    {"AltLetterClearsRecordedInput",
     {{"Space held", {key(true, SDLK_SPACE, SDL_SCANCODE_SPACE)}, {kActive, 0x02, 0, true}},
      {"Alt+X",
       {key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
        key(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), key(false, SDLK_x, SDL_SCANCODE_X, KMOD_LALT),
        key(false, SDLK_LALT, SDL_SCANCODE_LALT)},
       {kActive, 0, 0, true}}}},
    {"AltF4WithoutAWindowManagerIsSwallowed",
     {{"Alt+F4 as keys",
       {key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT),
        key(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
        key(false, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), key(false, SDLK_LALT, SDL_SCANCODE_LALT)},
       {kActive, 0, 0, true}}}},
    {"AltF4OfTheWindowManagerCloses",
     {{"Alt down, then the manager's close",
       {key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), window(SDL_WINDOWEVENT_CLOSE)},
       {kActive, 0, 0, false}}}},
    {"F10IsASystemKey",
     {{"F10 down", {key(true, SDLK_F10, SDL_SCANCODE_F10)}, {kActive, 0, 0x200, true}},
      {"F10 up", {key(false, SDLK_F10, SDL_SCANCODE_F10)}, {kActive, 0, 0, true}}}},
    {"ClickIsRecordedOnce",
     {{"press and release",
       {button(true, 30, 40), button(false, 30, 40)},
       {kActive | kLeftClick, 0, 0, true}}}},
    {"CloseButton", {{"close", {window(SDL_WINDOWEVENT_CLOSE)}, {kActive, 0, 0, false}}}},
    {"CloseWhileMinimised",
     {{"minimise", kMinimise, {kMinimised, 0, 0, true}},
      {"close", {window(SDL_WINDOWEVENT_CLOSE)}, {kMinimised, 0, 0, false}}}},
};

// Gives each test parameter a printed form of just its name, so messages that print a parameter
// show the sequence's name rather than its bytes.
void PrintTo(const Sequence& s, std::ostream* os) {
    *os << s.name;
}

// gtest builds a new fixture for each parameter, so every sequence starts with a fresh main window
// and a default TranslateState.
class WindowSequence : public ProgramFixture, public ::testing::WithParamInterface<Sequence> {
  protected:
    // As the desktop backend delivers: key state first, then the messages to the window.
    void feed(const SDL_Event& e) {
        // `state_` is passed on every call, so translation can depend on earlier events of the
        // same test.
        const Translation t = translate_event(e, state_);
        // Key state changes are applied before any message is posted, so a message handled in the
        // later pump already sees the new key state.
        for (const KeyStateChange& k : t.keys()) input_key_state(k.vk, k.down);
        // Untargeted events, and any event after a close destroyed the window, change only key
        // state; nothing is posted to a null window.
        if (t.target == Translation::Target::none || g_main_window.window == nullptr) return;
        for (const TranslatedMessage& m : t.messages())
            post_message(g_main_window.window, m.message, m.wParam, m.lParam);
    }

    // Lives across every feed of one test.
    TranslateState state_;
};

TEST_P(WindowSequence, FlagsAndRecordedInputAfterEachStep) {
    // The window must start active and not minimised, or no later expectation means anything; the
    // ASSERT stops the test otherwise.
    create_main_window();
    ASSERT_EQ(g_main_window.window_flags & (kActive | kMinimised), kActive);
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.what);
        for (const SDL_Event& e : step.events) feed(e);
        // One pump per step, after all its events, so the messages of the whole step are handled
        // before the checks.
        pump();
        const Expect& want = step.expect;
        EXPECT_EQ(g_main_window.window_flags & (kActive | kMinimised | kLeftClick), want.flags)
            << "window flags";
        EXPECT_EQ(g_main_window.control_keys, want.control_keys) << "control keys";
        EXPECT_EQ(g_main_window.function_keys, want.function_keys) << "function keys";
        EXPECT_EQ(g_main_window.window != nullptr, want.open) << "window open";
        MSG m;
        // A closed window must leave WM_QUIT at the head of the queue with exit code 0, and an
        // open one must not.
        const bool quit = peek_message(&m, false) && m.message == WM_QUIT;
        EXPECT_EQ(quit, !want.open) << "quit message waiting";
        if (quit) {
            EXPECT_EQ(m.wParam, 0u) << "exit code";
        }
    }
}

// Each test is named after its sequence, so every name must be unique and usable by gtest as a
// test name.
INSTANTIATE_TEST_SUITE_P(Sdl, WindowSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
