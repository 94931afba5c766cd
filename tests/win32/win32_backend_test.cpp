// The Windows backend against the real window system: native messages sent to its window must
// reach the program's window procedure as the program expects them, presented frames must be on
// screen as they were drawn, and dialogs must show the program's texts.
#include "host/win32/win32_backend.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "win32/system_input.h"

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

#include <imm.h>

namespace {

std::vector<host::MSG> g_seen;  // what the program's window procedure received
bool g_hide_cursor = false;     // whether the procedure hides the cursor over its client area

// Records and answers as the program's main window does where these tests depend on it: the
// close is its own, Alt+F4 and F10 are its keys, the cursor is hidden when it says so.
host::LRESULT record_procedure(host::HWND hwnd, std::uint32_t message, host::WPARAM w,
                               host::LPARAM l) {
    host::MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    g_seen.push_back(m);
    switch (message) {
        case WM_PAINT: {
            host::PAINTSTRUCT ps;
            host::begin_paint(hwnd, &ps);
            host::end_paint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (w == VK_F4 || w == VK_F10) return 0;
            break;
        case WM_SETCURSOR:
            if (g_hide_cursor && LOWORD(l) == HTCLIENT) {
                host::set_cursor_hidden(true);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return host::def_window_proc(hwnd, message, w, l);
}

std::string sjis(const wchar_t* text) {
    const int n = WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(932, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

constexpr std::uint32_t kFramedStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
constexpr int kLeft = 60;
constexpr int kTop = 40;

// One window for the whole suite: taking a native window down costs seconds under some
// window systems.
class Win32BackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        host::reset();
        backend_ = new host::Win32Backend;
        host::set_backend(backend_);
        host::WNDCLASSEX wc;
        wc.lpfnWndProc = record_procedure;
        wc.lpszClassName = "test window";
        wc.hIcon = 110;
        host::register_class(wc);
        // The main window as the program frames it: 3 pixels a side and the caption above.
        caption_ = GetSystemMetrics(SM_CYCAPTION);
        hwnd_ = host::create_window(0, "test window", sjis(L"テスカーン").c_str(), kFramedStyle,
                                    kLeft, kTop, 806, 600 + caption_ + 6, nullptr, nullptr);
        host::show_window(hwnd_, SW_SHOWNORMAL);
        native_ = backend_->native_window(hwnd_);
    }

    static void TearDownTestSuite() {
        if (host::is_window(hwnd_)) host::destroy_window(hwnd_);
        host::reset();
        host::set_backend(nullptr);
        delete backend_;
        backend_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_NE(native_, nullptr);
        if (IsIconic(native_)) ShowWindow(native_, SW_RESTORE);
        SetForegroundWindow(native_);
        settle();
    }

    // Everything pending, native and queued, delivered to the window procedure.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            host::MSG m;
            while (host::peek_message(&m, true)) host::dispatch_message(m);
            Sleep(5);
        }
        g_seen.clear();
    }

    // The messages the window procedure received for what was sent since the last call.
    std::vector<host::MSG> received(std::uint32_t wait_for = WM_NULL) {
        for (int round = 0; round < 100; ++round) {
            host::MSG m;
            while (host::peek_message(&m, true)) host::dispatch_message(m);
            if (wait_for == WM_NULL) break;
            bool seen = false;
            for (const host::MSG& s : g_seen) seen = seen || s.message == wait_for;
            if (seen) break;
            Sleep(10);
        }
        std::vector<host::MSG> out;
        out.swap(g_seen);
        return out;
    }

    static const host::MSG* find(const std::vector<host::MSG>& seen, std::uint32_t message) {
        for (const host::MSG& m : seen) {
            if (m.message == message) return &m;
        }
        return nullptr;
    }

    static inline host::Win32Backend* backend_ = nullptr;
    static inline int caption_ = 0;
    static inline host::HWND hwnd_ = nullptr;
    static inline ::HWND native_ = nullptr;
};

// The tests that give the window real input through the system: they run alone, as no other
// test's window may take the activation, and the keys, from this one meanwhile.
class Win32BackendInput : public Win32BackendTest {
  protected:
    void SetUp() override {
        require_display_alone();
        Win32BackendTest::SetUp();
    }
};

TEST_F(Win32BackendTest, InputMessagesReachTheProgramUnchanged) {
    const struct {
        UINT message;
        ::WPARAM w;
        ::LPARAM l;
    } cases[] = {
        {WM_KEYDOWN, 'A', 0x001E0001},
        {WM_KEYDOWN, VK_F8, 0x40420001},  // a repeat: the key was already down
        {WM_KEYUP, VK_RETURN, static_cast<::LPARAM>(0xC01C0001u)},
        {WM_SYSKEYDOWN, VK_F4, 0x203E0001},  // with Alt
        {WM_SYSKEYDOWN, VK_F10, 0x00440001},
        {WM_SYSKEYUP, VK_F10, static_cast<::LPARAM>(0xC0440001u)},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(799, 599)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(-5, 12)},  // left of the client area while captured
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
        {WM_RBUTTONUP, MK_CONTROL, MAKELPARAM(400, 300)},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(500, 400)},
        {WM_ACTIVATEAPP, 0, 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},  // minimised
        {WM_SIZE, SIZE_MINIMIZED, 0},
        {WM_DISPLAYCHANGE, 8, MAKELPARAM(1024, 768)},
        {WM_CLOSE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SendMessageW(native_, c.message, c.w, c.l);
        const std::vector<host::MSG> seen = received();
        const host::MSG* m = find(seen, c.message);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->hwnd, hwnd_);
        EXPECT_EQ(m->wParam, c.w);
        EXPECT_EQ(m->lParam, c.l);
    }
    // A close is the program's own decision: the native window is still there.
    EXPECT_TRUE(IsWindow(native_));
}

TEST_F(Win32BackendInput, KeyStateIsTheSystemsOwn) {
    // A message is not a key: the state changes with the keyboard alone.
    SendMessageW(native_, WM_KEYDOWN, VK_F8, 0x00420001);
    received();
    EXPECT_EQ(host::get_async_key_state(VK_F8) & 0x8000, 0);
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_F8;
    SendInput(1, &in, sizeof in);
    received(WM_KEYDOWN);
    EXPECT_EQ(host::get_async_key_state(VK_F8) & 0x8000, 0x8000);
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    received(WM_KEYUP);
    EXPECT_EQ(host::get_async_key_state(VK_F8) & 0x8000, 0);
}

TEST_F(Win32BackendTest, SystemCloseCommandBecomesTheProgramsCloseInsideTheCall) {
    SendMessageW(native_, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The system's default processing sent the close before the command returned.
    const std::vector<host::MSG> seen = g_seen;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<std::uint32_t>(WM_SYSCOMMAND));
    EXPECT_EQ(seen[0].wParam, static_cast<host::WPARAM>(SC_CLOSE));
    EXPECT_EQ(seen[1].message, static_cast<std::uint32_t>(WM_CLOSE));
    // The window procedure kept the window.
    EXPECT_TRUE(IsWindow(native_));
    received();
}

TEST_F(Win32BackendInput, RealKeyboardInputArrivesAsTheSystemClassifiesIt) {
    // F10 and Alt combinations are system keys; Alt+F4 does not close the window by itself.
    const WORD keys[][2] = {{VK_F10, 0}, {VK_F10, KEYEVENTF_KEYUP}, {VK_MENU, 0},
                            {VK_F4, 0},  {VK_F4, KEYEVENTF_KEYUP},  {VK_MENU, KEYEVENTF_KEYUP},
                            {'X', 0},    {'X', KEYEVENTF_KEYUP}};
    std::vector<INPUT> inputs;
    for (const auto& k : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k[0];
        in.ki.dwFlags = k[1];
        inputs.push_back(in);
    }
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
              inputs.size());
    std::vector<host::MSG> seen;
    for (int round = 0; round < 50; ++round) {
        for (const host::MSG& m : received(WM_KEYUP)) seen.push_back(m);
        if (find(seen, WM_KEYUP) != nullptr) break;
    }
    std::vector<std::pair<std::uint32_t, host::WPARAM>> keys_seen;
    for (const host::MSG& m : seen) {
        if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR)
            keys_seen.emplace_back(m.message, m.wParam);
        if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) {
            EXPECT_NE(m.lParam & (1 << 29), 0) << "Alt context bit";
        }
    }
    const std::vector<std::pair<std::uint32_t, host::WPARAM>> expected = {
        {WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}, {WM_SYSKEYDOWN, VK_MENU},
        {WM_SYSKEYDOWN, VK_F4},  {WM_SYSKEYUP, VK_F4},  {WM_KEYUP, VK_MENU},
        {WM_KEYDOWN, 'X'},       {WM_KEYUP, 'X'}};
    EXPECT_EQ(keys_seen, expected);
    // Nor does it make a close command. (Wine takes the Alt let go after the swallowed F4 for
    // a lone Alt and asks for the menu: a keyboard-menu command may come, never a close.)
    for (const host::MSG& m : seen) {
        if (m.message == WM_SYSCOMMAND) {
            EXPECT_NE(m.wParam & 0xFFF0, SC_CLOSE);
        }
    }
    EXPECT_EQ(find(seen, WM_CLOSE), nullptr);
    EXPECT_TRUE(IsWindow(native_));
}

TEST_F(Win32BackendInput, RealPointerMovementArrivesInClientCoordinates) {
    ::POINT origin{0, 0};
    ClientToScreen(native_, &origin);
    // The client area is where the program's frame arithmetic put it.
    EXPECT_EQ(origin.x, kLeft + 3);
    EXPECT_EQ(origin.y, kTop + 3 + caption_);
    ::RECT client;
    GetClientRect(native_, &client);
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);

    SetCursorPos(origin.x + 123, origin.y + 45);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = 1;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;  // a relative nudge: one pixel right
    SendInput(1, &in, sizeof in);
    const std::vector<host::MSG> seen = received(WM_MOUSEMOVE);
    const host::MSG* last = nullptr;
    for (const host::MSG& m : seen) {
        if (m.message == WM_MOUSEMOVE) last = &m;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(host::lo_word(static_cast<std::uintptr_t>(last->lParam)), 124);
    EXPECT_EQ(host::hi_word(static_cast<std::uintptr_t>(last->lParam)), 45);
    const host::POINT p = backend_->cursor_position();
    EXPECT_EQ(p.x, origin.x + 124);
    EXPECT_EQ(p.y, origin.y + 45);
}

TEST_F(Win32BackendTest, MinimiseBoxMinimisesAndReportsInOrder) {
    // What the caption's minimise box sends.
    SendMessageW(native_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    std::vector<host::MSG> seen = received(WM_SIZE);
    EXPECT_TRUE(IsIconic(native_));
    int command = -1, size = -1;
    for (int i = 0; i < static_cast<int>(seen.size()); ++i) {
        const host::MSG& m = seen[static_cast<std::size_t>(i)];
        if (m.message == WM_SYSCOMMAND && m.wParam == SC_MINIMIZE && command < 0) command = i;
        if (m.message == WM_SIZE && m.wParam == SIZE_MINIMIZED && size < 0) size = i;
        // An activation change while minimised says so in its high word.
        if (m.message == WM_ACTIVATE) {
            EXPECT_NE(host::hi_word(m.wParam), 0);
        }
    }
    ASSERT_GE(command, 0);
    ASSERT_GE(size, 0);
    EXPECT_LT(command, size);

    ShowWindow(native_, SW_RESTORE);
    seen = received(WM_SIZE);
    const host::MSG* restored = find(seen, WM_SIZE);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->wParam, static_cast<host::WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(restored->lParam, MAKELPARAM(800, 600));
}

TEST_F(Win32BackendTest, ExposedWindowIsRepaintedByTheProgram) {
    InvalidateRect(native_, nullptr, FALSE);
    const std::vector<host::MSG> seen = received(WM_PAINT);
    const host::MSG* paint = find(seen, WM_PAINT);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->hwnd, hwnd_);
}

// A picture where every pixel tells its place: red and green step with the position, blue
// runs through all 32 levels.
std::vector<std::uint16_t> test_picture() {
    std::vector<std::uint16_t> p(800 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const int r = (x / 25) % 32, g = (y / 19) % 32, b = (x + 3 * y) % 32;
            p[static_cast<std::size_t>(y) * 800 + x] =
                static_cast<std::uint16_t>(r << 10 | g << 5 | b);
        }
    }
    return p;
}

// The client area as the window system has it, 32-bit top-down.
std::vector<std::uint32_t> read_client(::HWND native) {
    std::vector<std::uint32_t> out;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 800;
    info.bmiHeader.biHeight = -600;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ::HDC window = GetDC(native);
    ::HDC memory = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr) {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, 800, 600, window, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        out.assign(p, p + 800 * 600);
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(native, window);
    return out;
}

TEST_F(Win32BackendTest, PresentedPictureIsOnScreenUnscaledAtTheClientOrigin) {
    const std::vector<std::uint16_t> picture = test_picture();
    backend_->present(hwnd_, picture.data(), 800, 600);
    const std::vector<std::uint32_t> screen = read_client(native_);
    ASSERT_EQ(screen.size(), picture.size());
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const std::uint16_t want = picture[static_cast<std::size_t>(y) * 800 + x];
            const std::uint32_t got = screen[static_cast<std::size_t>(y) * 800 + x];
            // Each 8-bit channel on screen starts with the picture's 5 bits.
            const std::uint16_t back = static_cast<std::uint16_t>(
                (got >> 19 & 0x1F) << 10 | (got >> 11 & 0x1F) << 5 | (got >> 3 & 0x1F));
            if (back != want && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": 0x" << std::hex
                              << back << " instead of 0x" << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Answers the first box with this caption that appears, from another thread, after looking at
// it; the box runs its own modal loop on the test's thread meanwhile.
class BoxAnswerer {
  public:
    // `expose`: a window to invalidate while the box is up, as another window passing over it.
    BoxAnswerer(std::wstring caption, WORD answer, ::HWND expose = nullptr)
        : caption_(std::move(caption)), expose_(expose), thread_([this, answer] { run(answer); }) {}
    ~BoxAnswerer() {
        if (thread_.joinable()) thread_.join();
    }
    void join() { thread_.join(); }

    std::wstring text;         // the box's message text
    std::vector<int> buttons;  // the answers it offers
    ::RECT rect{};             // where it was
    bool found = false;

  private:
    // A dialog of this process only (tests run side by side, and another test's box may carry
    // the same caption), once it is shown: before that its controls and text may not be there.
    static ::HWND own_box(const wchar_t* caption) {
        ::HWND w = nullptr;
        while ((w = FindWindowExW(nullptr, w, L"#32770", caption)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(w, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(w)) return w;
        }
        return nullptr;
    }
    void run(WORD answer) {
        for (int i = 0; i < 300 && box_ == nullptr; ++i) {
            box_ = own_box(caption_.c_str());
            if (box_ == nullptr) Sleep(10);
        }
        if (box_ == nullptr) {
            // Not under its caption: end whatever box there is, so that the test goes on.
            for (int i = 0; i < 200 && box_ == nullptr; ++i) {
                box_ = own_box(nullptr);
                if (box_ == nullptr) Sleep(10);
            }
            if (box_ != nullptr) PostMessageW(box_, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            return;
        }
        found = true;
        Sleep(50);  // let the box finish its start
        wchar_t buffer[512] = {};
        // A message box keeps its text in a static control; the program's own box in 1009.
        if (GetDlgItemTextW(box_, 1009, buffer, 512) == 0)
            GetDlgItemTextW(box_, 0xFFFF, buffer, 512);
        text = buffer;
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            if (GetDlgItem(box_, id) != nullptr) buttons.push_back(id);
        }
        GetWindowRect(box_, &rect);
        if (expose_ != nullptr) {
            InvalidateRect(expose_, nullptr, TRUE);
            Sleep(200);
        }
        PostMessageW(box_, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    }
    std::wstring caption_;
    ::HWND expose_;
    ::HWND box_ = nullptr;
    std::thread thread_;
};

TEST_F(Win32BackendTest, MessageBoxShowsTheShiftJisTextsAndItsButtons) {
    const struct {
        std::uint32_t type;
        WORD answer;
        std::vector<int> buttons;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO, {IDYES, IDNO}},
        {MB_OK | MB_ICONEXCLAMATION, IDOK, {IDOK}},
        {MB_OKCANCEL, IDCANCEL, {IDOK, IDCANCEL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        host::DialogRequest request;
        request.type = c.type;
        request.caption = sjis(L"テスカーン～ミラノス Rezuzi～公式ベンチマークテスト");
        request.text = sjis(L"ゲームデータが見つかりません！\n二行目");
        BoxAnswerer answerer(L"テスカーン～ミラノス Rezuzi～公式ベンチマークテスト", c.answer);
        const int result = backend_->show_dialog(hwnd_, request);
        answerer.join();
        ASSERT_TRUE(answerer.found);
        EXPECT_EQ(answerer.text, L"ゲームデータが見つかりません！\n二行目");
        EXPECT_EQ(answerer.buttons, c.buttons);
        EXPECT_EQ(result, c.answer);
    }
}

TEST_F(Win32BackendTest, WindowUnderABoxIsRepaintedWhileTheBoxIsUp) {
    // The box's own loop hands the paint to the program's window procedure.
    host::DialogRequest request;
    request.type = MB_OK;
    request.caption = "paint check";
    request.text = "text";
    BoxAnswerer answerer(L"paint check", IDOK, native_);
    backend_->show_dialog(hwnd_, request);
    answerer.join();
    ASSERT_TRUE(answerer.found);
    bool painted = false;
    for (const host::MSG& m : g_seen)
        painted = painted || (m.message == WM_PAINT && m.hwnd == hwnd_);
    EXPECT_TRUE(painted);
}

TEST_F(Win32BackendTest, AlreadyRunningBoxIsCentredWithItsText) {
    host::DialogRequest request;
    request.kind = host::DialogRequest::Kind::already_running;
    request.caption = "TESKARN";
    request.text = sjis(L"\r\n\r\nゲームを2つ起動する事はできません！\r\n\r\n起動処理を中断します");
    BoxAnswerer answerer(L"TESKARN", IDOK);
    EXPECT_EQ(backend_->show_dialog(nullptr, request), IDOK);
    answerer.join();
    ASSERT_TRUE(answerer.found);
    EXPECT_EQ(answerer.text,
              L"\r\n\r\nゲームを2つ起動する事はできません！\r\n\r\n起動処理を中断します");
    EXPECT_EQ(answerer.buttons, std::vector<int>{IDOK});
    const int width = answerer.rect.right - answerer.rect.left;
    const int height = answerer.rect.bottom - answerer.rect.top;
    EXPECT_EQ(answerer.rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(answerer.rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

TEST_F(Win32BackendTest, CursorCaptureAndInputMethodFollowTheProgram) {
    // Over the client area the system cursor is hidden when the window procedure says so as
    // the system asks, and is the class's arrow when it leaves the answer to the system.
    g_hide_cursor = true;
    SendMessageW(native_, WM_SETCURSOR, reinterpret_cast<::WPARAM>(native_),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr);
    g_hide_cursor = false;
    SendMessageW(native_, WM_SETCURSOR, reinterpret_cast<::WPARAM>(native_),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), nullptr);

    host::set_capture(hwnd_);
    EXPECT_EQ(GetCapture(), native_);
    EXPECT_EQ(host::get_capture(), hwnd_);
    host::release_capture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(host::get_capture(), nullptr);

    backend_->stop_text_input(hwnd_);
    HIMC context = ImmGetContext(native_);
    EXPECT_EQ(context, nullptr);
    if (context != nullptr) ImmReleaseContext(native_, context);
}

TEST_F(Win32BackendTest, ExecutablePathNamesThisProgram) {
    const std::string path = backend_->executable_path();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "test-win32.exe");
}

TEST_F(Win32BackendTest, WindowCarriesTheTitleAndTheProgramIcon) {
    wchar_t title[64] = {};
    GetWindowTextW(native_, title, 64);
    EXPECT_EQ(std::wstring(title), L"テスカーン");
    EXPECT_NE(SendMessageW(native_, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(Win32BackendTest, DestroyingAProgramWindowRemovesItsNativeOne) {
    host::HWND second =
        host::create_window(0, "test window", "second", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    ::HWND native = backend_->native_window(second);
    ASSERT_TRUE(IsWindow(native));
    host::destroy_window(second);
    EXPECT_FALSE(IsWindow(native));
    EXPECT_EQ(backend_->native_window(second), nullptr);
    EXPECT_TRUE(IsWindow(native_));
}

}  // namespace
