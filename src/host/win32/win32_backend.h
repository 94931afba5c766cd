// The Windows backend: the program's windows are native windows that Windows itself runs
// (window_system.h), the back buffer shown as a 32-bit DIB of our converting, message boxes, the
// multimedia clock and the sound device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/win32/dib_presenter.h"
#include "host/window_system.h"

// The window system's own handle types, declared as its headers declare them, so that this
// header does not pull those headers (and their macros) into the code that includes it.
struct HWND__;
struct tagPAINTSTRUCT;
struct tagMSG;
struct IDirectSound;
struct IDirectSoundBuffer;

namespace host {

class Win32Backend : public Backend, public NativeWindowSystem {
  public:
    Win32Backend();  // registers the native window class and raises the timer resolution
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The processes that show the windows, as a run's description names them.
    const std::string& display_server() const { return display_server_; }

    // The native window behind a program window, null if it has none.
    HWND__* native_window(HWND hwnd);

    NativeWindowSystem* window_system() override { return this; }

    std::uint32_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override;
    // The emulated window system's calls (create_native_window, pump_events, ...) are not
    // made: the program's windows live in the system's own (window_system()).
    void set_native_icon(HWND hwnd, int resource) override;
    void present(HWND hwnd, const std::uint16_t* pixels, int width, int height) override;
    void present_async(HWND hwnd, const std::uint16_t* pixels, int width, int height) override;
    void finish_present() override;
    bool presents_in_background() override { return ok_ && presenter_.thread(); }
    // Full frames converted on a second thread while the caller draws the next (only with
    // TESKARN_PRESENT_THREADS=1; see dib_presenter.h), or each on the calling thread.
    void set_present_thread(bool on) { presenter_.set_thread(on); }
    const DibPresenter& presenter() const { return presenter_; }
    int show_dialog(HWND owner, const DialogRequest& request) override;
    ScreenMetrics screen_metrics() override;
    POINT cursor_position() override;
    POINT client_origin(HWND hwnd) override;
    void stop_text_input(HWND hwnd) override;
    std::uint64_t free_disk_bytes() override;
    std::string executable_path() override;
    bool swap_mouse_buttons(bool swap) override;
    bool open_audio() override;
    void close_audio() override;
    std::string lock_folder() override;
    bool keeps_results() override { return true; }

    // The window system (native_windows.cpp).
    bool create(HWND hwnd, const char* title, const RECT& client, std::uint32_t style,
                std::uint32_t ex_style, HWND owner) override;
    bool destroy(HWND hwnd) override;
    std::intptr_t get_style(HWND hwnd, int index) override;
    void set_style(HWND hwnd, int index, std::intptr_t value) override;
    bool show(HWND hwnd, int command) override;
    bool bring_to_top(HWND hwnd) override;
    HWND set_active(HWND hwnd) override;
    HWND active() override;
    HWND window_at(POINT screen_point) override;
    bool invalidate(HWND hwnd, bool erase) override;
    bool begin_paint(HWND hwnd, RECT* paint) override;
    bool end_paint(HWND hwnd) override;
    LRESULT def_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) override;
    bool post(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) override;
    LRESULT send(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) override;
    bool peek(MSG* msg, bool remove) override;
    bool translate(const MSG& msg) override;
    LRESULT dispatch(const MSG& msg) override;
    bool wait() override;
    void post_quit(int exit_code) override;
    HWND set_capture(HWND hwnd) override;
    bool release_capture() override;
    HWND capture() override;
    void hide_cursor() override;
    bool clip_cursor(const RECT* r) override;
    std::int16_t async_key_state(int vk) override;

    // One native message to the window, as the native window procedure receives it; the
    // result is what that procedure returns. Public so that the procedure can reach it.
    std::intptr_t native_message(HWND__* native, std::uint32_t message, std::uintptr_t w,
                                 std::intptr_t l);

  private:
    struct PaintDeleter {
        void operator()(tagPAINTSTRUCT* p) const;
    };
    // Releases the one reference a COM interface was handed out with.
    struct ComRelease {
        void operator()(IDirectSound* p) const;
        void operator()(IDirectSoundBuffer* p) const;
    };
    struct NativeWindow {
        HWND hwnd = nullptr;       // the program's window
        HWND__* native = nullptr;  // the system's window
        int width = 0;             // client area
        int height = 0;
        std::unique_ptr<tagPAINTSTRUCT, PaintDeleter> paint;  // between begin and end
    };
    // The message last taken from the queue, as the system gave it, for its translation and
    // dispatch (a program message names only the program's windows).
    struct Taken {
        bool valid = false;
        MSG msg;
        HWND__* native = nullptr;
        POINT pt;
    };

    NativeWindow* find(HWND hwnd);
    NativeWindow* find_native(HWND__* native);
    HWND program_window(HWND__* native);
    HWND__* main_native();
    // The system's form of a program message: the one taken last if it is that one.
    bool native_form(const MSG& msg, tagMSG* out);
    void forget(NativeWindow* w);
    // Destroys the native window of a program window that is going away without the program
    // (the backend's own end): nothing the system says meanwhile concerns the program.
    void drop(NativeWindow* w);

    bool ok_ = false;
    std::string error_;
    std::string display_server_;
    bool timer_period_ = false;
    std::vector<std::unique_ptr<NativeWindow>> windows_;
    Taken taken_;
    // The buffer belongs to the device: declared after it, so that it is released first.
    std::unique_ptr<IDirectSound, ComRelease> sound_;
    std::unique_ptr<IDirectSoundBuffer, ComRelease> primary_;
    DibPresenter presenter_{present_thread_wanted()};
};

}  // namespace host
