// The real backend: SDL2 windows, events, presentation, message boxes and the audio device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/frame_in_flight.h"
#include "host/pixel_convert.h"
#include "host/sdl/event_translate.h"
#include "host/sdl/present_chooser.h"
#include "host/sdl/sdl_handles.h"
#include "host/sdl/x11_event_watch.h"
#include "host/sdl/x11_shm_presenter.h"

namespace host {

class SdlBackend : public Backend {
  public:
    SdlBackend();  // initialises SDL video and events; check ok()
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // Whether a display can be reached at all (a desktop session, or a driver chosen by hand).
    static bool display_available();
    // The SDL library in use ("2.26.5") and the video driver it runs on ("x11", "offscreen").
    static std::string library_version();
    std::string video_driver() const;

    // The SDL window behind a program window, null if it has none.
    SDL_Window* native_window(HWND hwnd);
    // The client area as last presented, ARGB8888 top-down; empty if it cannot be read back.
    std::vector<std::uint32_t> read_client_pixels(HWND hwnd);
    // How frames reach a window: "X shared memory" (our own images on the X server), "window
    // surface", or the name of the SDL renderer in use; empty for an unknown window.
    std::string presenter_name(HWND hwnd);
    // Frames put through the X server's shared memory that it has not said it copied yet (0 on
    // any other presenter).
    int frames_unanswered(HWND hwnd);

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
    // Into shared-memory images and window surfaces a second thread converts the frame while
    // the caller goes on; the window gets it, on this thread, when the next frame comes or in
    // finish_present, which also waits until the X server has put every frame on the window.
    void present_async(HWND hwnd, const std::uint16_t* pixels, int width, int height) override;
    void finish_present() override;
    bool presents_in_background() override;
    // Off (TESKARN_PRESENT_THREADS=0, or fewer processors than the thread needs, see
    // processors_for_present_thread): every frame is converted on the calling thread; on (=1):
    // full frames are converted on a second thread; chosen (the default where the processors
    // suffice): each full frame goes the way measured faster in this run.
    enum class PresentThread { off, on, chosen };
    void set_present_thread(PresentThread use);
    PresentThread present_thread() const { return present_thread_; }
    const PresentChooser& present_chooser() const { return chooser_; }
    // Chooses the present thread with `chooser` from now on (one asking a machine of the
    // caller's making).
    void use_present_chooser(PresentChooser chooser);
    // Frames handed over with present_async so far that went each way.
    std::int64_t frames_sent(PresentPath path) const { return sent_[path == PresentPath::thread]; }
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
    bool keeps_results() override { return true; }

  private:
    struct NativeWindow {
        HWND hwnd = nullptr;
        std::uint32_t id = 0;  // SDL window id
        int width = 0;
        int height = 0;
        bool enabled = true;
        bool minimised = false;  // as its window events so far left it
        // Frames are converted straight into the window's own surface (no renderer, no texture).
        bool window_surface = false;

        Rgb32Order order = Rgb32Order::argb8888;
        // Members go in reverse: the images and the texture first, then the renderer, then the
        // window.
        SdlWindowPtr window;
        SdlRendererPtr renderer;
        SdlTexturePtr texture;
        std::unique_ptr<X11ShmPresenter> shm_images;
    };

    NativeWindow* find(HWND hwnd);
    NativeWindow* find_id(std::uint32_t id);
    bool create_texture(NativeWindow& w);
    // Frames go into w's memory on this thread or the present thread alike.
    static bool converts_in_place(const NativeWindow& w) {
        return w.window_surface || w.shm_images;
    }
    bool attach_presenter(NativeWindow& w);
    // Locks the memory a frame of `w` goes into (its window surface, else its texture) and
    // describes the conversion into it, cut to the smaller of the frame and that memory; false
    // when there is nowhere to draw. end_frame unlocks it and shows the `width` x `height`
    // converted.
    bool begin_frame(NativeWindow& w, const std::uint16_t* pixels, int width, int height,
                     ConvertJob* job);
    void end_frame(NativeWindow& w, int width, int height);
    // Shows the frame in flight, if any, without waiting for the X server to copy it.
    void land_frame();
    void dispatch(const SDL_Event& event);
    void deliver(const Translation& t);
    HWND main_window();

    SdlSubsystems sdl_;  // first member: outlives every handle below
    bool ok_ = false;
    std::string error_;
    std::vector<std::unique_ptr<NativeWindow>> windows_;
    HWND first_window_ = nullptr;
    TranslateState input_;
    // The window the pointer was last seen over by its own events (null: outside them all),
    // and the pointer there in client coordinates.
    HWND pointer_window_ = nullptr;
    POINT pointer_;
    int caption_height_ = 0;  // measured from a decorated window, 0 until known
    bool audio_subsystem_ = false;
    SdlAudioDevice audio_;
    PresentThread present_thread_ = PresentThread::off;
    PresentChooser chooser_;
    FrameInFlight in_flight_;  // its target: the SDL window id
    std::int64_t sent_[2] = {0, 0};
    // SDL's X connection, once a window is on it; when SDL's pump last looked (steady ns).
    X11EventWatch x11_events_;
    std::int64_t last_look_ns_ = 0;
};

}  // namespace host
