// The main window and owned windows: presses, activation and minimising, key bits, Alt+F4, the
// cursor over the client, the class icon, placement and the Program Files warning.
#include "program/entry.h"

#include <string>
#include <vector>

#include "support/program_fixture.h"

#include <vector>

namespace {

using namespace host;

// The program state alone; the test makes its windows itself.
class WindowTest : public ProgramFixture {};

class MainWindowTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        create_main_window();
    }
};

TEST_F(MainWindowTest, TwoPressesKeepTheFirstPosition) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(10, 20));
    send(WM_LBUTTONUP, 0, make_lparam(10, 20));
    send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(300, 400));
    EXPECT_TRUE(g_main_window.window_flags & CWindMain::kLeftClick);
    EXPECT_EQ(g_main_window.left_click_x, 10);
    EXPECT_EQ(g_main_window.left_click_y, 20);
}

TEST_F(MainWindowTest, PointerLeftOfClientIsRecordedAsColumnZero) {
    send(WM_MOUSEMOVE, 0, make_lparam(-7, 33));
    EXPECT_EQ(g_main_window.mouse_x, 0);
    EXPECT_EQ(g_main_window.mouse_y, 33);
}

TEST_F(MainWindowTest, ControlAndFunctionKeyBits) {
    struct Step {
        std::uint32_t message;
        int key;
        std::uint16_t control;
        std::uint16_t function;
    };
    const Step steps[] = {
        {WM_KEYDOWN, VK_SHIFT, 0x01, 0},   {WM_KEYDOWN, VK_CONTROL, 0x21, 0},
        {WM_KEYUP, VK_SHIFT, 0x20, 0},     {WM_KEYDOWN, VK_F8, 0x20, 0x80},
        {WM_KEYDOWN, VK_F7, 0x20, 0xC0},   {WM_KEYUP, VK_F8, 0x20, 0x40},
        {WM_SYSKEYDOWN, VK_F10, 0, 0x200},  // a system key clears recorded keys first
        {WM_SYSKEYUP, VK_F10, 0, 0},       {WM_KEYDOWN, VK_RETURN, 0x04, 0},
        {WM_KEYDOWN, 'A', 0x04, 0},
    };
    for (const Step& s : steps) {
        send(s.message, static_cast<WPARAM>(s.key), 0);
        EXPECT_EQ(g_main_window.control_keys, s.control) << "after key " << s.key;
        EXPECT_EQ(g_main_window.function_keys, s.function) << "after key " << s.key;
    }
}

TEST_F(MainWindowTest, AltF4DoesNotCloseButSystemCloseDoes) {
    send(WM_SYSKEYDOWN, VK_F4, 0);
    pump();
    EXPECT_TRUE(is_window(g_main_window.window));
    backend.add_event({backend.now_ms(), ScriptedEvent::Type::close, 0, 0});
    pump();
    EXPECT_EQ(g_main_window.window, nullptr);
    MSG m;
    ASSERT_TRUE(peek_message(&m, true));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(MainWindowTest, ActivationAndMinimiseFlags) {
    EXPECT_EQ(g_main_window.window_flags & (CWindMain::kActive | CWindMain::kMinimised),
              CWindMain::kActive);
    send(WM_KEYDOWN, VK_SPACE);
    send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(5, 5));
    send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(g_main_window.window_flags & CWindMain::kActive, 0u);
    EXPECT_EQ(g_main_window.control_keys, 0);
    EXPECT_EQ(g_main_window.state_flags & CWind::kLeftDown, 0u);
    EXPECT_EQ(get_capture(), nullptr);
    send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(g_main_window.window_flags & CWindMain::kMinimised);
    send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(g_main_window.window_flags & (CWindMain::kActive | CWindMain::kMinimised),
              CWindMain::kActive);
    send(WM_ACTIVATE, WA_INACTIVE | (1u << 16));
    EXPECT_TRUE(g_main_window.window_flags & CWindMain::kMinimised);
    send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_FALSE(g_main_window.window_flags & CWindMain::kMinimised);
}

TEST_F(MainWindowTest, CursorHiddenOverClientWhileActive) {
    backend.add_event({backend.now_ms(), ScriptedEvent::Type::mouse_move, 100, 100});
    pump();
    EXPECT_TRUE(cursor_hidden());
    send(WM_ACTIVATEAPP, 0);
    backend.add_event({backend.now_ms(), ScriptedEvent::Type::mouse_move, 110, 100});
    pump();
    EXPECT_FALSE(cursor_hidden());
}

TEST_F(MainWindowTest, ButtonDownFlagBlocksMouseActivation) {
    EXPECT_NE(send_message(g_main_window.window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATEANDEAT);
    send(WM_RBUTTONDOWN, MK_RBUTTON, make_lparam(1, 1));
    EXPECT_EQ(send_message(g_main_window.window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATEANDEAT);
    // Released outside the window: noticed at the next movement over it.
    send(WM_MOUSEMOVE, 0, make_lparam(2, 2));
    EXPECT_EQ(g_main_window.state_flags & CWind::kRightDown, 0u);
}

// A window that answers WM_MOUSEACTIVATE as told and logs what reaches it.
LRESULT g_mouse_activate_answer = MA_ACTIVATE;
std::vector<std::uint32_t> g_delivered;

LRESULT logging_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    if (message != WM_NULL) g_delivered.push_back(message);  // an eaten press arrives as nothing
    if (message == WM_MOUSEACTIVATE) return g_mouse_activate_answer;
    return def_window_proc(hwnd, message, w, l);
}

TEST_F(WindowTest, PressOnAnInactiveWindowAsksItFirstAndMayBeEaten) {
    WNDCLASSEX logging;
    logging.lpfnWndProc = logging_proc;
    logging.lpszClassName = "logging window";
    ASSERT_NE(register_class(logging), 0);
    struct Case {
        LRESULT answer;
        bool delivered;  // the press reaches the window
        bool activated;
    };
    const Case cases[] = {{MA_ACTIVATE, true, true},
                          {MA_ACTIVATEANDEAT, false, true},
                          {MA_NOACTIVATE, true, false},
                          {MA_NOACTIVATEANDEAT, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HWND hwnd =
            create_window(0, "logging window", "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_NE(get_active_window(), hwnd);
        g_mouse_activate_answer = c.answer;
        g_delivered.clear();
        post_message(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(5, 6));
        pump();
        std::vector<std::uint32_t> want = {WM_MOUSEACTIVATE, WM_SETCURSOR};
        if (c.delivered) want.push_back(WM_LBUTTONDOWN);
        EXPECT_EQ(g_delivered, want);
        EXPECT_EQ(get_active_window() == hwnd, c.activated) << "activated";

        // A press on the active window is not asked about.
        post_message(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        pump();
        g_delivered.clear();
        post_message(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, make_lparam(5, 6));
        pump();
        EXPECT_EQ(g_delivered, (std::vector<std::uint32_t>{WM_SETCURSOR, WM_RBUTTONDOWN}));
        post_message(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        pump();
        EXPECT_EQ(get_active_window(), nullptr);
        destroy_window(hwnd);
    }
}

TEST_F(MainWindowTest, PressWhileAButtonIsDownDoesNotActivateAndIsEaten) {
    HWND main = g_main_window.window;
    ASSERT_EQ(get_active_window(), main);
    post_message(main, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(10, 20));
    pump();
    ASSERT_TRUE(g_main_window.state_flags & CWind::kLeftDown);
    g_main_window.window_flags &= ~CWindMain::kLeftClick;  // the snapshot took the click
    // Another window of the program takes the activation while the button is held.
    post_message(main, WM_ACTIVATE, WA_INACTIVE, 0);
    pump();
    post_message(main, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(300, 400));
    pump();
    EXPECT_FALSE(g_main_window.window_flags & CWindMain::kLeftClick) << "the press was recorded";
    EXPECT_EQ(get_active_window(), nullptr);
    // Released: the next press activates the window and counts.
    post_message(main, WM_LBUTTONUP, 0, make_lparam(300, 400));
    post_message(main, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(50, 60));
    pump();
    EXPECT_TRUE(g_main_window.window_flags & CWindMain::kLeftClick);
    EXPECT_EQ(g_main_window.left_click_x, 50);
    EXPECT_EQ(g_main_window.left_click_y, 60);
    EXPECT_EQ(get_active_window(), main);
}

TEST_F(WindowTest, MainWindowGetsTheIconOfItsClass) {
    backend.set_metrics({1024, 768, 23, 32});
    wc = WNDCLASSEX{};
    wc.hIcon = 110;
    wc.lpszClassName = "window with an icon";
    ASSERT_EQ(g_main_window.CreateMain(wc, "title", 0, 0, 800, 600, 0), 0);
    EXPECT_EQ(backend.main_window_icon(), 110);
}

// A desktop wider than 800 pixels gets a window with a caption and a frame of fixed size (3
// pixels a side) around the 800 x 600 client, the frame's top-left moved up and left by the
// frame: the client then lies where asked in x, and (caption + 6) / 2, cut, less than 3 +
// caption pixels below the asked y. A desktop of 800 pixels or less, or a request for no
// frame, gets a borderless topmost popup whose client is the asked rectangle.
TEST_F(WindowTest, DesktopWiderThan800PixelsGetsAFramedWindow) {
    constexpr std::uint32_t kFramed =
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    constexpr std::uint32_t kBorderless = WS_POPUP | WS_CLIPCHILDREN;
    struct Case {
        int screen_width, caption, flag;
        HeadlessBackend::NativeFrame client;
    };
    const Case cases[] = {
        {799, 23, 0, {100, 50, 800, 600, kBorderless, WS_EX_TOPMOST}},
        {800, 23, 0, {100, 50, 800, 600, kBorderless, WS_EX_TOPMOST}},
        {801, 23, 0, {100, 62, 800, 600, kFramed, 0}},
        {801, 24, 0, {100, 62, 800, 600, kFramed, 0}},
        {1920, 25, 0, {100, 63, 800, 600, kFramed, 0}},
        {1920, 23, 1, {100, 50, 800, 600, kBorderless, WS_EX_TOPMOST}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.screen_width << " wide, caption " << c.caption << ", flag " << c.flag);
        TearDown();
        SetUp();
        backend.set_metrics({c.screen_width, 768, c.caption, 32});
        wc = WNDCLASSEX{};
        wc.lpszClassName = "framed or not";
        ASSERT_EQ(g_main_window.CreateMain(wc, "title", 100, 50, 800, 600, c.flag), 0);
        const HeadlessBackend::NativeFrame& f = backend.main_window_frame();
        EXPECT_EQ(f.x, c.client.x);
        EXPECT_EQ(f.y, c.client.y);
        EXPECT_EQ(f.width, c.client.width);
        EXPECT_EQ(f.height, c.client.height);
        EXPECT_EQ(f.style, c.client.style);
        EXPECT_EQ(f.ex_style, c.client.ex_style);
    }
}

TEST(WindowPlacement, CentredAndEightHigherWhenThereIsRoom) {
    struct Case {
        int w, h, x, y;
    };
    const Case cases[] = {
        {1024, 768, 112, 76}, {800, 600, 0, 0}, {1280, 614, 240, 7}, {1280, 616, 240, 0}};
    for (const Case& c : cases) {
        int x = -1, y = -1;
        main_window_position(c.w, c.h, &x, &y);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
    }
}

TEST(ProgramFilesWarning, OnlyRightBelowTheDriveAndCaseSensitive) {
    struct Case {
        const char* folder;
        bool warns;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Bench\\", true},
        {"C:\\Program Files (x86)\\B\\", true},
        {"C:\\Games\\Program Files\\", false},
        {"C:\\program files\\x\\", false},
        {"D:\\Program Files", true},  // 16 characters, the shortest folder that is tested
        {"D:/Program Files", true},   // any separator after the drive
        {"C:", false},                // shorter than the drive part: nothing to compare
    };
    for (const Case& c : cases)
        EXPECT_EQ(installed_under_program_files(c.folder), c.warns) << c.folder;
}

// Windows of the framework's own class that log the commands they receive, and whether the
// popup's press flag was set at that moment, in the order they come.
std::vector<std::string> g_log;
CWind* g_pressed = nullptr;

class LoggingWindow : public CWind {
  public:
    explicit LoggingWindow(const char* name) : name_(name) {}
    void OnCommand(HWND hwnd, WPARAM w, int notification, LPARAM l) override {
        const bool down = g_pressed != nullptr && (g_pressed->state_flags & CWind::kLeftDown);
        g_log.push_back(name_ + " command " + std::to_string(host::lo_word(w)) +
                        (down ? " after the press flag" : ""));
        CWind::OnCommand(hwnd, w, notification, l);
    }

  private:
    std::string name_;
};

// The scripted backend, recording which windows are brought to the top.
class RaiseLoggingBackend : public HeadlessBackend {
  public:
    void raise_native_window(HWND hwnd) override { raised.push_back(hwnd); }
    std::vector<HWND> raised;
};

TEST(OwnedWindow, PressTellsTheOwnerFirstRaisesAndModalPopupReenablesOwner) {
    RaiseLoggingBackend backend;
    host::set_backend(&backend);
    host::reset();
    reset_window_framework();
    g_log.clear();
    {
        LoggingWindow owner("owner");
        ASSERT_EQ(owner.Create(nullptr, 0, 0, 0, 300, 200, kStylePopup, "owner"), 0);
        LoggingWindow popup("popup");
        g_pressed = &popup;
        ASSERT_EQ(
            popup.Create(owner.window, 0, 10, 10, 100, 50, kStylePopup | kStyleModal, "popup"), 0);
        EXPECT_TRUE(get_window_long(owner.window, GWL_STYLE) & WS_DISABLED);
        EXPECT_TRUE(popup.state_flags & CWind::kOwnerDisabled);

        backend.raised.clear();
        send_message(popup.window, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(3, 4));
        // The press sends the popup WM_COMMAND 3, which passes it on to the owner and then
        // raises the popup; the owner raises itself. All before the press flag is set.
        EXPECT_EQ(g_log, (std::vector<std::string>{"popup command 3", "owner command 3"}));
        EXPECT_EQ(backend.raised, (std::vector<HWND>{owner.window, popup.window}));
        EXPECT_TRUE(popup.state_flags & CWind::kLeftDown);
        EXPECT_EQ(popup.left_press_x, 3);
        EXPECT_EQ(popup.left_press_y, 4);

        popup.Destroy();
        g_pressed = nullptr;
        EXPECT_FALSE(get_window_long(owner.window, GWL_STYLE) & WS_DISABLED);
        owner.Destroy();
    }
    host::reset();
    host::set_backend(nullptr);
}

}  // namespace
