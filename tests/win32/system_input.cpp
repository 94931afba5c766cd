/*
 * Helpers that drive the real desktop for the tests: synthetic pointer, button and key input
 * through SendInput, foreground changes, and a window on its own thread that can take the
 * foreground. Each helper that gives input or reads activation first calls require_display_alone,
 * which records a failure without stopping the test. OtherThreadWindow's constructor waits for its
 * thread to publish the window, and its destructor ends that thread by closing the window.
 * escape_menus watches another thread's menu mode from a thread of its own, which the caller must
 * join.
 */
#include "win32/system_input.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

namespace {

LRESULT CALLBACK other_procedure(::HWND h, UINT m, ::WPARAM w, ::LPARAM l) {
    // Posting quit on destroy is what makes the GetMessageW loop in run return 0 and end the
    // thread.
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

void send(std::vector<INPUT>& inputs) {
    require_display_alone();
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

// Any non-empty value of the variable counts as a shared display; an empty or missing one passes.
void require_display_alone() {
    const char* shared = std::getenv("TESKARN_SHARED_DISPLAY");
    if (shared != nullptr && *shared != '\0') {
        ADD_FAILURE() << "this test gives real input or reads the activation, yet ctest runs it "
                         "beside other tests' windows: name its suite in TESTS_ALONE_win32 "
                         "(CMakeLists.txt)";
    }
}

// The thread runs from the initializer list and publishes its handle from run; the constructor
// polls every 5 ms until window_ is set.
OtherThreadWindow::OtherThreadWindow() : thread_([this] { run(); }) {
    require_display_alone();
    while (window_.load() == nullptr) Sleep(5);
}

// DefWindowProcW answers WM_CLOSE by destroying the window, whose WM_DESTROY posts quit, so join
// returns once that loop exits.
OtherThreadWindow::~OtherThreadWindow() {
    PostMessageW(window_.load(), WM_CLOSE, 0, 0);
    thread_.join();
}

void OtherThreadWindow::run() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = other_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"other thread window";
    RegisterClassW(&wc);
    // Off the windows under test, on the smallest screen the tests run on (640 x 480).
    ::HWND h = CreateWindowExW(0, wc.lpszClassName, L"other", WS_POPUP | WS_VISIBLE, 0, 420, 60, 50,
                               nullptr, nullptr, wc.hInstance, nullptr);
    // Stored only after creation, so the waiting constructor never sees a half-made window.
    window_.store(h);
    ::MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
}

void bring_to_front(HWND__* window) {
    require_display_alone();
    SetForegroundWindow(window);
}

bool is_foreground(HWND__* window) {
    require_display_alone();
    return GetForegroundWindow() == window;
}

std::pair<int, int> client_origin(HWND__* window) {
    ::POINT p{0, 0};
    ClientToScreen(window, &p);
    return {p.x, p.y};
}

std::pair<int, int> window_centre(HWND__* window) {
    ::RECT r{};
    GetWindowRect(window, &r);
    // Integer midpoints of the window in screen coordinates: left 200 and right 600 give x 400.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void move_pointer(int x, int y) {
    require_display_alone();
    SetCursorPos(x, y);
    std::vector<INPUT> in(1);
    in[0].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE;  // no distance: the position is the one just set
    send(in);
}

void buttons(std::initializer_list<unsigned long> flags) {
    std::vector<INPUT> in;
    for (unsigned long f : flags) {
        INPUT i{};
        i.type = INPUT_MOUSE;
        i.mi.dwFlags = f;
        in.push_back(i);
    }
    send(in);
}

void keys(std::initializer_list<std::pair<int, bool>> events) {
    std::vector<INPUT> in;
    for (const auto& [vk, up] : events) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = static_cast<WORD>(vk);
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    }
    send(in);
}

std::thread escape_menus(HWND__* window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return std::thread([thread] {
        bool seen = false;
        // Up to 60 rounds: while the thread is in menu mode it presses Escape and waits 200 ms
        // more; once menu mode has been seen and then ended it returns, and if menu mode never
        // appears it stops after about 3 seconds of 50 ms sleeps.
        for (int round = 0; round < 60; ++round) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            const bool in_menu =
                GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
            if (in_menu) {
                seen = true;
                keys({{VK_ESCAPE, false}, {VK_ESCAPE, true}});
                Sleep(200);
            } else if (seen) {
                return;
            }
            Sleep(50);
        }
    });
}

// Dispatches without TranslateMessage, so pending key messages produce no character messages here.
void empty_queue() {
    ::MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}
