// What differs between a real desktop and a test: clock, sleeping, native windows and their
// events, presentation, dialogs, metrics and the audio device. The generic host layer
// (host.h) owns the window records, and the message queue unless the backend brings a window
// system of its own; it calls one Backend for the rest.
#pragma once

#include <cstdint>
#include <string>

#include "host/win_types.h"

namespace host {

class NativeWindowSystem;

struct ScreenMetrics {
    int width = 1024;  // primary display, pixels
    int height = 768;
    int caption_height = 23;  // height of a window caption bar
    int bits_per_pixel = 32;
};

// One dialog as the program asked for it; texts are Shift-JIS (code page 932) bytes.
struct DialogRequest {
    enum class Kind { message_box, already_running };
    Kind kind = Kind::message_box;
    std::uint32_t type = 0;  // MB_* bits for message boxes
    std::string caption;
    std::string text;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The platform's own window system, when it has one the program's windows can live in
    // (window_system.h); null: the generic host layer emulates one over the calls below.
    virtual NativeWindowSystem* window_system() { return nullptr; }

    // 32-bit wrapping millisecond clock and sleep.
    virtual std::uint32_t now_ms() = 0;
    virtual void sleep_ms(std::uint32_t ms) = 0;

    // Native windows under the generic host layer's emulated window system: called only for a
    // backend without a window system of its own (window_system() null). `title` is Shift-JIS.
    // The client area is width x height at (x, y) of the screen, whatever frame the native
    // system adds. A backend without native windows makes none.
    virtual bool create_native_window([[maybe_unused]] HWND hwnd,
                                      [[maybe_unused]] const char* title, [[maybe_unused]] int x,
                                      [[maybe_unused]] int y, [[maybe_unused]] int width,
                                      [[maybe_unused]] int height,
                                      [[maybe_unused]] std::uint32_t style,
                                      [[maybe_unused]] std::uint32_t ex_style) {
        return false;
    }
    virtual void destroy_native_window([[maybe_unused]] HWND hwnd) {}
    virtual void show_native_window([[maybe_unused]] HWND hwnd) {}
    virtual void raise_native_window([[maybe_unused]] HWND hwnd) {}
    virtual void set_native_enabled([[maybe_unused]] HWND hwnd, [[maybe_unused]] bool enabled) {}
    // Moves native events into the generic queue (post_message, key and mouse state).
    virtual void pump_events() {}
    // Blocks until a native event may be available (or a short while has passed).
    virtual void wait_events() {}
    virtual void set_cursor_visible([[maybe_unused]] HWND hwnd, [[maybe_unused]] bool visible) {}
    virtual void capture_mouse([[maybe_unused]] HWND hwnd, [[maybe_unused]] bool capture) {}

    // Gives the native window the program's icon of that resource number (from its class).
    virtual void set_native_icon(HWND hwnd, int resource) {
        (void)hwnd;
        (void)resource;
    }

    // Copies a top-down 800x600 RGB555 picture unscaled to the client area at (0, 0).
    virtual void present(HWND hwnd, const std::uint16_t* pixels, int width, int height) = 0;
    // Starts presenting like present(), but the backend may go on reading `pixels` in the
    // background until finish_present() returns; the caller leaves them untouched until then.
    // Any earlier frame still on its way reaches the window first.
    virtual void present_async(HWND hwnd, const std::uint16_t* pixels, int width, int height) {
        present(hwnd, pixels, width, height);
    }
    // Puts the frame present_async started, if any, on the window and lets go of its pixels.
    virtual void finish_present() {}
    // Whether present_async overlaps with the caller's next frame (else a second buffer gains
    // nothing).
    virtual bool presents_in_background() { return false; }

    // Modal dialogs; return IDOK, IDCANCEL, IDYES or IDNO.
    virtual int show_dialog(HWND owner, const DialogRequest& request) = 0;

    virtual ScreenMetrics screen_metrics() = 0;
    // Pointer position in screen coordinates.
    virtual POINT cursor_position() = 0;
    // Screen position of the client area's top-left pixel.
    virtual POINT client_origin(HWND hwnd) = 0;
    virtual void stop_text_input(HWND hwnd) = 0;

    virtual std::uint64_t free_disk_bytes() = 0;
    virtual std::string executable_path() = 0;
    // Sets the button swap; returns whether the buttons were swapped before.
    virtual bool swap_mouse_buttons(bool swap) = 0;

    virtual bool open_audio() = 0;
    virtual void close_audio() = 0;

    // Called when the program writes a file (the headless backend records it).
    virtual void file_written(const std::string& path) { (void)path; }
    // A remark of the program about what it shows (an in-game message text, a score); the
    // headless backend records it, a desktop ignores it.
    virtual void note(const std::string& what, const std::string& detail) {
        (void)what;
        (void)detail;
    }
    // Folder of the single-instance lock files.
    virtual std::string lock_folder() = 0;
    // Whether the scores the program shows are kept in the user's results history: a desktop
    // does, a scripted run (whose user is a test) does not.
    virtual bool keeps_results() { return false; }
};

// The one backend of the process.
Backend& backend();
void set_backend(Backend* b);

}  // namespace host
