// The program's windows on Windows against a bare window of the system's own: the same user
// actions must bring the program's window procedure the same messages in the same order, each
// sent message inside the call that sends it.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/message_pump.h"
#include "host/host.h"
#include "host/win32/win32_backend.h"
#include "win32/system_input.h"

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

namespace {

constexpr std::uint32_t kFramedStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_MINIMIZEBOX;

// What a window procedure saw, with nesting: "NAME(arg)" on entry, "/NAME" on return, and the
// test's own calls as "[call" ... "call]".
std::vector<std::string> g_log;
bool g_right_held = false;  // as the program's windows remember a held button

std::string logged_name(UINT m, ::WPARAM w, ::LPARAM l) {
    auto with = [](const char* name, unsigned long long arg) {
        return std::string(name) + "(" + std::to_string(arg) + ")";
    };
    switch (m) {
        case WM_SHOWWINDOW:
            return with("SHOWWINDOW", w);
        case WM_ACTIVATEAPP:
            return with("ACTIVATEAPP", w != 0);
        case WM_NCACTIVATE:
            return with("NCACTIVATE", w != 0);
        case WM_ACTIVATE:
            return with("ACTIVATE", w);
        case WM_SETFOCUS:
            return "SETFOCUS";
        case WM_KILLFOCUS:
            return "KILLFOCUS";
        case WM_SIZE:
            return with("SIZE", w);
        case WM_SYSCOMMAND:
            return with("SYSCOMMAND", w & 0xFFF0);
        case WM_KEYDOWN:
            return with("KEYDOWN", w);
        case WM_KEYUP:
            return with("KEYUP", w);
        case WM_SYSKEYDOWN:
            return with("SYSKEYDOWN", w);
        case WM_SYSKEYUP:
            return with("SYSKEYUP", w);
        case WM_CHAR:
            return with("CHAR", w);
        case WM_SYSCHAR:
            return with("SYSCHAR", w);
        case WM_ENTERMENULOOP:
            return "ENTERMENULOOP";
        case WM_EXITMENULOOP:
            return "EXITMENULOOP";
        case WM_INITMENU:
            return "INITMENU";
        case WM_MOUSEACTIVATE:
            return with("MOUSEACTIVATE", HIWORD(l));
        case WM_SETCURSOR:
            // Only the asks that come with a press; those with movement depend on timing.
            if (HIWORD(l) == WM_LBUTTONDOWN || HIWORD(l) == WM_RBUTTONDOWN)
                return with("SETCURSOR", HIWORD(l));
            return {};
        case WM_LBUTTONDOWN:
            return "LBUTTONDOWN";
        case WM_LBUTTONUP:
            return "LBUTTONUP";
        case WM_RBUTTONDOWN:
            return "RBUTTONDOWN";
        case WM_RBUTTONUP:
            return "RBUTTONUP";
        default:
            return {};
    }
}

// One procedure for both windows, over their own default processing: it answers as the
// program's windows do where the order depends on it.
std::intptr_t logged_procedure(UINT m, ::WPARAM w, ::LPARAM l,
                               const std::function<std::intptr_t()>& default_processing) {
    const std::string name = logged_name(m, w, l);
    if (!name.empty()) g_log.push_back(name);
    std::intptr_t result;
    if (m == WM_MOUSEACTIVATE && g_right_held) {
        result = MA_NOACTIVATEANDEAT;
    } else if (m == WM_RBUTTONDOWN || m == WM_RBUTTONUP) {
        g_right_held = m == WM_RBUTTONDOWN;
        result = 0;
    } else {
        result = default_processing();
    }
    if (!name.empty()) g_log.push_back("/" + name.substr(0, name.find('(')));
    return result;
}

host::LRESULT program_procedure(host::HWND h, std::uint32_t m, host::WPARAM w, host::LPARAM l) {
    return logged_procedure(m, w, l, [&] { return host::def_window_proc(h, m, w, l); });
}

LRESULT CALLBACK reference_procedure(::HWND h, UINT m, ::WPARAM w, ::LPARAM l) {
    return logged_procedure(m, w, l, [&] { return DefWindowProcW(h, m, w, l); });
}

// One side of the comparison: how its window is made and how its loop takes messages.
struct Side {
    std::function<::HWND()> create;  // hidden, framed, at (200, 100)
    std::function<void()> show;      // shown normally
    std::function<void()> pump;      // everything pending, translated and dispatched
    std::function<void()> destroy;
};

// Runs the loop for a while, so that what the window system does on its own arrives too.
void settle(const Side& side) {
    for (int round = 0; round < 15; ++round) {
        side.pump();
        Sleep(20);
    }
}

std::vector<std::string> act(const Side& side, ::HWND other) {
    g_log.clear();
    g_right_held = false;
    SetForegroundWindow(other);
    settle(side);
    g_log.clear();

    g_log.push_back("[create");
    ::HWND native = side.create();
    g_log.push_back("create]");
    if (native == nullptr) return {"no window"};
    g_log.push_back("[show");
    side.show();
    g_log.push_back("show]");
    settle(side);

    g_log.push_back("[minimise");
    PostMessageW(native, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    settle(side);
    g_log.push_back("minimise]");
    g_log.push_back("[restore");
    PostMessageW(native, WM_SYSCOMMAND, SC_RESTORE, 0);
    settle(side);
    g_log.push_back("restore]");

    // Alt+Space opens the system menu; Escape closes it.
    g_log.push_back("[alt+space");
    std::thread escape = escape_menus(native);
    keys({{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true}, {VK_MENU, true}});
    settle(side);
    escape.join();
    settle(side);
    g_log.push_back("alt+space]");

    // The right button held in the window; another program comes to the front; a left press
    // on the window, now inactive, is eaten and does not activate it.
    const auto [x, y] = window_centre(native);
    move_pointer(x, y);
    settle(side);
    g_log.push_back("[right down");
    buttons({MOUSEEVENTF_RIGHTDOWN});
    settle(side);
    g_log.push_back("right down]");
    SetForegroundWindow(other);
    settle(side);
    g_log.push_back("[press");
    buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    settle(side);
    g_log.push_back("press]");
    g_log.push_back(GetForegroundWindow() == native ? "activated" : "not activated");
    buttons({MOUSEEVENTF_RIGHTUP});
    settle(side);
    side.destroy();
    settle(side);

    std::vector<std::string> out;
    out.swap(g_log);
    return out;
}

// The log as lines, for a readable failure.
std::string lines(const std::vector<std::string>& log) {
    std::string s;
    for (const std::string& e : log) s += e + "\n";
    return s;
}

// The part of the log between "[name" and "name]".
std::vector<std::string> part(const std::vector<std::string>& log, const std::string& name) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& e : log) {
        if (e == name + "]") break;
        if (in) out.push_back(e);
        if (e == "[" + name) in = true;
    }
    return out;
}

bool contains(const std::vector<std::string>& log, const std::string& entry) {
    for (const std::string& e : log) {
        if (e == entry) return true;
    }
    return false;
}

TEST(NativeMessageOrder, ProgramWindowSeesWhatABareWindowSeesInTheSameOrder) {
    host::reset();
    host::Win32Backend backend;
    ASSERT_TRUE(backend.ok()) << backend.error();
    host::set_backend(&backend);
    OtherThreadWindow other;

    WNDCLASSW wc{};
    wc.lpfnWndProc = reference_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"reference window";
    RegisterClassW(&wc);
    ::HWND reference = nullptr;
    const Side bare{[&] {
                        reference =
                            CreateWindowExW(0, wc.lpszClassName, L"reference", kFramedStyle, 200,
                                            100, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
                        return reference;
                    },
                    [&] { ShowWindow(reference, SW_SHOWNORMAL); },
                    [] {
                        ::MSG m;
                        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                            TranslateMessage(&m);
                            DispatchMessageW(&m);
                        }
                    },
                    [&] { DestroyWindow(reference); }};

    host::WNDCLASSEX pc;
    pc.lpfnWndProc = program_procedure;
    pc.lpszClassName = "program window";
    host::register_class(pc);
    host::HWND program = nullptr;
    // The client area the bare window has, so that both frames are the same.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const Side ours{[&]() -> ::HWND {
                        ::RECT frame{0, 0, 0, 0};
                        AdjustWindowRectEx(&frame, kFramedStyle, FALSE, 0);
                        program = host::create_window(
                            0, "program window", "program", kFramedStyle, 200 - frame.left - 3,
                            100 - frame.top - caption - 3, 400 - (frame.right - frame.left) + 6,
                            300 - (frame.bottom - frame.top) + caption + 6, nullptr, nullptr);
                        return backend.native_window(program);
                    },
                    [&] { host::show_window(program, SW_SHOWNORMAL); },
                    [] { (void)drain_messages(); }, [&] { host::destroy_window(program); }};

    const std::vector<std::string> expected = act(bare, other.get());
    const std::vector<std::string> seen = act(ours, other.get());
    host::reset();
    host::set_backend(nullptr);

    // The system's own order, as far as this test relies on it.
    const std::vector<std::string> shown = part(expected, "show");
    ASSERT_TRUE(contains(shown, "ACTIVATEAPP(1)")) << lines(expected);
    ASSERT_TRUE(contains(part(expected, "alt+space"), "ENTERMENULOOP")) << lines(expected);
    ASSERT_TRUE(contains(part(expected, "minimise"), "SIZE(1)")) << lines(expected);
    ASSERT_TRUE(contains(part(expected, "press"), "MOUSEACTIVATE(513)")) << lines(expected);
    ASSERT_FALSE(contains(part(expected, "press"), "LBUTTONDOWN")) << lines(expected);
    ASSERT_TRUE(contains(expected, "not activated")) << lines(expected);

    EXPECT_EQ(lines(seen), lines(expected));
}

}  // namespace
