// A real window system under the generic host calls. Where a backend has one (Windows), the
// program's windows are its windows: messages reach the program's window procedures when that
// system delivers them, default processing and key state are its own, and the generic host
// functions (host.h) only hand each call on. Backends without one get the emulation in host.cpp.
#pragma once

#include <cstdint>

#include "host/win_types.h"

namespace host {

class NativeWindowSystem {
  public:
    virtual ~NativeWindowSystem() = default;

    // Makes the native window of the program's window `hwnd`, its client area at `client`
    // (screen coordinates); the program's class procedure receives its messages from the start.
    virtual bool create(HWND hwnd, const char* title, const RECT& client, std::uint32_t style,
                        std::uint32_t ex_style, HWND owner) = 0;
    virtual bool destroy(HWND hwnd) = 0;
    // GWL_STYLE and GWL_EXSTYLE.
    virtual std::intptr_t get_style(HWND hwnd, int index) = 0;
    virtual void set_style(HWND hwnd, int index, std::intptr_t value) = 0;
    virtual bool show(HWND hwnd, int command) = 0;
    virtual bool bring_to_top(HWND hwnd) = 0;
    virtual HWND set_active(HWND hwnd) = 0;
    virtual HWND active() = 0;
    virtual HWND window_at(POINT screen_point) = 0;
    virtual bool invalidate(HWND hwnd, bool erase) = 0;
    // The region to paint in client coordinates; false when the window cannot paint.
    virtual bool begin_paint(HWND hwnd, RECT* paint) = 0;
    virtual bool end_paint(HWND hwnd) = 0;
    virtual LRESULT def_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) = 0;

    virtual bool post(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) = 0;
    virtual LRESULT send(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) = 0;
    virtual bool peek(MSG* msg, bool remove) = 0;
    virtual bool translate(const MSG& msg) = 0;
    virtual LRESULT dispatch(const MSG& msg) = 0;
    virtual bool wait() = 0;
    virtual void post_quit(int exit_code) = 0;

    virtual HWND set_capture(HWND hwnd) = 0;
    virtual bool release_capture() = 0;
    virtual HWND capture() = 0;
    // Hides the system cursor now; the window system shows it again where it should.
    virtual void hide_cursor() = 0;
    virtual bool clip_cursor(const RECT* r) = 0;
    virtual std::int16_t async_key_state(int vk) = 0;
};

// For the window system: runs the program's procedure of `hwnd` (its class's), and forgets a
// window whose native window has gone.
LRESULT call_window_procedure(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);
void native_window_gone(HWND hwnd);

}  // namespace host
