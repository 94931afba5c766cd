// The generic host layer: window classes and records, the message queue, capture, cursor and
// the process-wide key and mouse state. It behaves as the program expects of the window
// system it was written for; the native side is the Backend (backend.h).
#pragma once

#include <cstdint>

#include "host/backend.h"
#include "host/win_types.h"

namespace host {

// A window class's background: none, or the stock black brush (the program's own choice).
inline constexpr int kNoBrush = 0;
inline constexpr int kBlackBrush = 1;

struct WNDCLASSEX {
    std::uint32_t cbSize = 48;
    std::uint32_t style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    void* hInstance = nullptr;
    int hIcon = 0;          // resource number, 0 for none
    int hCursor = 0;        // 0 none, 1 the standard arrow
    int hbrBackground = 0;  // kNoBrush or kBlackBrush
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    int hIconSm = 0;
};

struct DeviceContext {
    HWND hwnd = nullptr;  // null: the screen
};
using HDC = DeviceContext*;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    RECT rcPaint;
};

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Classes and windows
std::uint16_t register_class(const WNDCLASSEX& wc);  // 0 on failure
HWND create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                   std::uint32_t style, int x, int y, int width, int height, HWND owner,
                   void* instance);
bool destroy_window(HWND hwnd);  // sends WM_DESTROY synchronously
bool is_window(HWND hwnd);
std::intptr_t get_window_long(HWND hwnd, int index);
std::intptr_t set_window_long(HWND hwnd, int index, std::intptr_t value);  // returns the old value
bool show_window(HWND hwnd, int command);
bool bring_window_to_top(HWND hwnd);
HWND set_active_window(HWND hwnd);
HWND get_active_window();
HWND window_from_point(POINT screen_point);
bool invalidate_rect(HWND hwnd, bool erase);
HDC get_dc(HWND hwnd);
int release_dc(HWND hwnd, HDC dc);
HDC begin_paint(HWND hwnd, PAINTSTRUCT* ps);
bool end_paint(HWND hwnd, const PAINTSTRUCT* ps);
LRESULT def_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);

// Messages
bool post_message(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);
LRESULT send_message(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);
bool peek_message(MSG* msg, bool remove);
int get_message(MSG* msg);  // 0 on WM_QUIT
bool translate_message(const MSG& msg);
LRESULT dispatch_message(const MSG& msg);
bool wait_message();
void post_quit_message(int exit_code);

// Mouse, cursor, keys
HWND set_capture(HWND hwnd);
bool release_capture();
HWND get_capture();
bool get_cursor_pos(POINT* p);
bool screen_to_client(HWND hwnd, POINT* p);
void set_cursor_hidden(bool hidden);  // the cursor over the client area of the active window
bool cursor_hidden();
bool clip_cursor(const RECT* r);
std::int16_t get_async_key_state(int vk);
bool swap_mouse_button(bool swap);
int get_system_metrics(int index);
int display_bits_per_pixel();

// Clock and sleep
std::uint32_t time_get_time();
void sleep(std::uint32_t ms);

// Called by backends while pumping: the live key and button state behind
// get_async_key_state (virtual keys, mouse buttons as VK_LBUTTON.. in physical order).
void input_key_state(int vk, bool down);
// Drops every window, message and input state (tests run many programs in one process).
void reset();

}  // namespace host
