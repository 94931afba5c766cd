// The Windows backend: native windows whose messages go into the program's queue, the back
// buffer shown as a 16-bit DIB, message boxes, the multimedia clock and the sound device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"

// The window system's own handle types, declared as its headers declare them, so that this
// header does not pull those headers (and their macros) into the code that includes it.
struct HWND__;
struct HICON__;
struct IDirectSound;
struct IDirectSoundBuffer;

namespace host {

class Win32Backend : public Backend {
  public:
    Win32Backend();  // registers the native window class and raises the timer resolution
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // The native window behind a program window, null if it has none.
    HWND__* native_window(HWND hwnd);

    std::uint32_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override;
    bool create_native_window(HWND hwnd, const char* title, int x, int y, int width, int height,
                              std::uint32_t style, std::uint32_t ex_style) override;
    void destroy_native_window(HWND hwnd) override;
    void show_native_window(HWND hwnd) override;
    void raise_native_window(HWND hwnd) override;
    void set_native_enabled(HWND hwnd, bool enabled) override;
    void set_native_icon(HWND hwnd, int resource) override;
    void pump_events() override;
    void wait_events() override;
    void present(HWND hwnd, const std::uint16_t* pixels, int width, int height) override;
    int show_dialog(HWND owner, const DialogRequest& request) override;
    ScreenMetrics screen_metrics() override;
    POINT cursor_position() override;
    POINT client_origin(HWND hwnd) override;
    void set_cursor_visible(HWND hwnd, bool visible) override;
    void capture_mouse(HWND hwnd, bool capture) override;
    void stop_text_input(HWND hwnd) override;
    std::uint64_t free_disk_bytes() override;
    std::string executable_path() override;
    bool swap_mouse_buttons(bool swap) override;
    bool open_audio() override;
    void close_audio() override;
    std::string lock_folder() override;

    // One native message to the window, as the native window procedure receives it; the
    // result is what that procedure returns. Public so that the procedure can reach it.
    std::intptr_t native_message(HWND__* native, std::uint32_t message, std::uintptr_t w,
                                 std::intptr_t l);

  private:
    struct NativeWindow {
        HWND hwnd = nullptr;       // the program's window
        HWND__* native = nullptr;  // the system's window
        int width = 0;             // client area
        int height = 0;
        HICON__* icon = nullptr;
    };

    NativeWindow* find(HWND hwnd);
    NativeWindow* find_native(HWND__* native);
    HWND__* main_native();
    void key_state(int vk, bool down);
    void release_held_keys();
    void mouse_buttons(std::uintptr_t flags);

    bool ok_ = false;
    std::string error_;
    bool timer_period_ = false;
    std::vector<std::unique_ptr<NativeWindow>> windows_;
    bool cursor_hidden_ = false;
    // Inside a modal loop of the system (a dialog, a window being moved): native paint
    // requests are answered at once, since the program's queue is not read meanwhile.
    int modal_depth_ = 0;
    // Keys and buttons this backend reported down, so that they can be released when the
    // program loses the keyboard and their release would never reach it.
    bool held_[256] = {};
    IDirectSound* sound_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
};

}  // namespace host
