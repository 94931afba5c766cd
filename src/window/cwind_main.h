// The program's one window: an 800 x 600 client area showing the back buffer it owns. It records
// keys and clicks for the input snapshot, keeps the activity flags that decide whether frames
// run, hides the system cursor over its client area and closes the program in order.
#pragma once

#include <cstdint>

#include "core/main_window_handle.h"
#include "render/back_buffer.h"
#include "window/cwind.h"

class CWindMain : public CWind {
  public:
    // Window flags
    static constexpr std::uint32_t kActive = 0x01;
    static constexpr std::uint32_t kMinimised = 0x04;
    static constexpr std::uint32_t kLeftClick = 0x08;
    static constexpr std::uint32_t kRightClick = 0x10;

    // Control-key bits
    static constexpr std::uint16_t kShift = 0x01;
    static constexpr std::uint16_t kSpace = 0x02;
    static constexpr std::uint16_t kEnter = 0x04;
    static constexpr std::uint16_t kEscape = 0x08;
    static constexpr std::uint16_t kTab = 0x10;
    static constexpr std::uint16_t kCtrl = 0x20;

    CWindMain();
    ~CWindMain() override;

    LRESULT WindowProc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) override;
    void OnPaint(HDC dc, int x, int y, int width, int height) override;
    void OnKeyDown(HWND hwnd, WPARAM key, LPARAM l) override;
    void OnKeyUp(HWND hwnd, WPARAM key, LPARAM l) override;
    void OnMouseWheel(HWND hwnd, WPARAM w, LPARAM l) override;
    void Redraw(int mode) override;
    virtual int CreateMain(host::WNDCLASSEX& description, const char* title, int x, int y,
                           int width, int height, int flag);

    void post_close();
    void clear_recorded_input();
    // Puts the object back as constructed, freeing the back buffer (tests).
    void reset();

    std::uint32_t window_flags = 0;
    BackBuffer back_buffer;
    std::uint8_t colour_depth = 0;
    std::uint16_t function_keys = 0;
    std::uint16_t control_keys = 0;
    std::int32_t left_click_x = 0, left_click_y = 0;
    std::int32_t right_click_x = 0, right_click_y = 0;
    bool depth_warning_shown = false;

  private:
    // WM_COMMAND identifiers the window answers itself: a close, and one it takes and ignores.
    static constexpr int kCommandClose = 0;
    static constexpr int kCommandIgnored = 1000;

    void note_minimised(std::uint32_t message, WPARAM w);
    void paint(HWND hwnd);
    void close_window(HWND hwnd);
    void activate_app(WPARAM w, LPARAM l);
    void display_changed();
    // Whether the system key was handled here (not passed on).
    bool system_key(std::uint32_t message, WPARAM key);
    void menu_command(HWND hwnd, WPARAM w, LPARAM l);
    void pointer_moved(WPARAM w, LPARAM l);
    void record_click(std::uint32_t flag, LPARAM l, std::int32_t* x, std::int32_t* y);
};

std::uint16_t control_bit_for_key(WPARAM key);
std::uint16_t function_bit_for_key(WPARAM key);

extern CWindMain g_main_window;
