#include "host/sdl/sdl_backend.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "host/dialog_answer.h"
#include "host/host.h"
#include "host/posix/alsa_errors.h"
#include "host/program_icon.h"
#include "host/sdl/display_server.h"
#include "host/sdl/video_driver.h"
#include "host/sdl/x11_title.h"
#include "host/sjis.h"
#include "host/system_info.h"

namespace host {
namespace {

constexpr int kDefaultCaptionHeight = 23;
// How long an idle program sleeps before it looks for events again.
constexpr Uint32 kIdleWaitMs = 5;
// SDL's pump looks at least this often while messages are asked for, whatever the X connection
// says (see pump_events).
constexpr std::int64_t kLookAtLeastMs = 10;
constexpr std::int64_t kNsPerMs = 1000000;

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

// The renderer's own 32-bit layouts that our converter writes directly, best first.
struct TextureChoice {
    Uint32 format;
    Rgb32Order order;
};
constexpr TextureChoice kTextureChoices[] = {
    {SDL_PIXELFORMAT_ARGB8888, Rgb32Order::argb8888},
    {SDL_PIXELFORMAT_RGB888, Rgb32Order::argb8888},
    {SDL_PIXELFORMAT_ABGR8888, Rgb32Order::abgr8888},
    {SDL_PIXELFORMAT_BGR888, Rgb32Order::abgr8888},
};

TextureChoice pick_texture_format(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        for (const TextureChoice& choice : kTextureChoices) {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                if (info.texture_formats[i] == choice.format) return choice;
            }
        }
    }
    // Every renderer takes ARGB8888, converting it itself if it must.
    return kTextureChoices[0];
}

// The window-surface layouts our converter writes directly.
bool surface_order(Uint32 format, Rgb32Order* order) {
    switch (format) {
        case SDL_PIXELFORMAT_ARGB8888:
        case SDL_PIXELFORMAT_RGB888:
            *order = Rgb32Order::argb8888;
            return true;
        case SDL_PIXELFORMAT_ABGR8888:
        case SDL_PIXELFORMAT_BGR888:
            *order = Rgb32Order::abgr8888;
            return true;
        default:
            return false;
    }
}

// TESKARN_PRESENT picks how frames reach the window: unset, our own shared-memory images on the
// X server where it takes them, else the window surface; "surface", the window surface; or the
// name of an SDL render driver ("software", "opengl", "opengles2", ...).
constexpr const char* kDefaultPresenter = "auto";
std::string requested_presenter() {
    const char* v = std::getenv("TESKARN_PRESENT");
    return v != nullptr && v[0] != '\0' ? std::string(v) : std::string(kDefaultPresenter);
}

bool surface_presenter(const std::string& name) {
    return name == kDefaultPresenter || name == "surface";
}

// The measured pass's frames are converted on a second thread while the next one is drawn
// wherever that is measured faster in the run, on machines with the processors the thread needs
// (processors_for_present_thread): offscreen, two; beside a display server that copies every
// frame, three. On fewer, one stage after the other. TESKARN_PRESENT_THREADS=0 converts on the
// main thread, one frame after the other; =1 always on the second thread, on any machine.
SdlBackend::PresentThread requested_present_thread(const std::string& video_driver) {
    const char* v = std::getenv("TESKARN_PRESENT_THREADS");
    if (v != nullptr && v[0] != '\0')
        return std::atoi(v) > 0 ? SdlBackend::PresentThread::on : SdlBackend::PresentThread::off;
    // SDL's drivers that show nothing have no server copying our frames.
    const bool server_copies = video_driver != "offscreen" && video_driver != "dummy";
    return SDL_GetCPUCount() >= processors_for_present_thread(server_copies)
               ? SdlBackend::PresentThread::chosen
               : SdlBackend::PresentThread::off;
}

// The processors other programs left free between two askings, from the system's counters,
// which start now: the first asking, at the first frame of a pass, covers the start-up. Over
// less than kShortestSpan the counters' ticks say nothing: unknown, and the span grows on.
FreeProcessors free_processors_from_counters() {
    return free_processors_from(cpu_times, std::max(1, SDL_GetCPUCount()));
}

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A 32-bit desktop reports 24 bits of colour in 4 bytes; the program counts such a desktop as
// 32 bits per pixel.
int desktop_bits(Uint32 format) {
    if (SDL_BYTESPERPIXEL(format) == 4) return 32;
    return static_cast<int>(SDL_BITSPERPIXEL(format));
}

struct DialogButtons {
    SDL_MessageBoxButtonData data[3];
    int count;
    int escape_id;  // the answer when the box is closed without a button
};

DialogButtons buttons_for(std::uint32_t type) {
    constexpr Uint32 ret = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    constexpr Uint32 esc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{{ret, IDOK, "OK"}, {esc, IDCANCEL, "キャンセル"}}, 2, IDCANCEL};
        case MB_YESNO:
            return {{{ret, IDYES, "はい"}, {esc, IDNO, "いいえ"}}, 2, IDNO};
        case MB_YESNOCANCEL:
            return {{{ret, IDYES, "はい"}, {0, IDNO, "いいえ"}, {esc, IDCANCEL, "キャンセル"}},
                    3,
                    IDCANCEL};
        default:
            return {{{ret | esc, IDOK, "OK"}}, 1, IDOK};
    }
}

Uint32 icon_flags(std::uint32_t type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            return SDL_MESSAGEBOX_ERROR;
        case MB_ICONEXCLAMATION:
            return SDL_MESSAGEBOX_WARNING;
        case 0:
            return 0;
        default:
            return SDL_MESSAGEBOX_INFORMATION;  // question and asterisk
    }
}

}  // namespace

SdlBackend::SdlBackend() {
    const VideoDriverChoice choice = choose_video_driver(
        std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (choice.none) {
        error_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return;
    }
    if (!choice.drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.drivers.c_str());
    for (int attempt = 1; !sdl_.init(SDL_INIT_VIDEO | SDL_INIT_EVENTS); ++attempt) {
        if (attempt == kVideoOpenAttempts) {
            error_ = choice.display + " (" + SDL_GetError() + ")";
            return;
        }
        SDL_Delay(kVideoRetryMs);  // a display server may still be starting
    }
    ok_ = true;
    // The display server works for our frames: the processor counters read from here on (the
    // chooser's, the busy-machine check's) count its time as ours. Unknown: counted as others'.
    std::string no_server;
    watch_display_servers({find_display_server(no_server)});  // 0, not found, is not watched
    present_thread_ = requested_present_thread(video_driver());
    if (present_thread_ == PresentThread::chosen)
        chooser_ = PresentChooser(free_processors_from_counters());
    // The program paces its own frames and draws 1:1.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Window surfaces are the system's own shared-memory images, not textures of an OpenGL
    // renderer that would add an upload and a draw per frame (several times slower on Mesa's
    // software rasteriser, measured). The environment variable of the same hint still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the last window is the window's own WM_CLOSE; a quit event must mean a signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_StopTextInput();
}

SdlBackend::~SdlBackend() {
    finish_present();
    audio_.reset();
    windows_.clear();
    if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlBackend::display_available() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("SDL_VIDEODRIVER");
}

std::string SdlBackend::library_version() {
    SDL_version v;
    SDL_GetVersion(&v);
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::string SdlBackend::video_driver() const {
    const char* name = ok_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "";
}

std::uint32_t SdlBackend::now_ms() {
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void SdlBackend::sleep_ms(std::uint32_t ms) {
    SDL_Delay(ms);
}

SdlBackend::NativeWindow* SdlBackend::find(HWND hwnd) {
    for (auto& w : windows_) {
        if (w->hwnd == hwnd) return w.get();
    }
    return nullptr;
}

SdlBackend::NativeWindow* SdlBackend::find_id(std::uint32_t id) {
    for (auto& w : windows_) {
        if (w->id == id) return w.get();
    }
    return nullptr;
}

HWND SdlBackend::main_window() {
    if (first_window_ != nullptr && find(first_window_) != nullptr) return first_window_;
    return windows_.empty() ? nullptr : windows_.front()->hwnd;
}

bool SdlBackend::create_texture(NativeWindow& w) {
    w.texture.reset();
    const TextureChoice choice = pick_texture_format(w.renderer.get());
    w.texture.reset(SDL_CreateTexture(w.renderer.get(), choice.format, SDL_TEXTUREACCESS_STREAMING,
                                      w.width, w.height));
    w.order = choice.order;
    return w.texture != nullptr;
}

namespace {

// The index of the render driver named `name`, -1 if SDL has none by that name.
int render_driver_index(const std::string& name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
    }
    return -1;
}

}  // namespace

bool SdlBackend::attach_presenter(NativeWindow& w) {
    std::string wanted = requested_presenter();
    const int index = surface_presenter(wanted) ? -1 : render_driver_index(wanted);
    if (!surface_presenter(wanted) && index < 0) {
        std::fprintf(
            stderr,
            "teskarn: TESKARN_PRESENT=%s is not a renderer here; using the window surface\n",
            wanted.c_str());
        wanted = "surface";
    }
    if (wanted == kDefaultPresenter) {
        // Faster still where the X server takes them: the server copies one frame while the
        // next is drawn, where SDL's window surface waits for it after every frame.
        std::string why;
        w.shm_images = X11ShmPresenter::open(w.window.get(), w.width, w.height, &why);
        if (w.shm_images) {
            w.order = w.shm_images->shown().order;
            w.shm_images->put();  // black, as the class background promises
            return true;
        }
        static bool said = false;  // once a process: every window would say the same
        if (video_driver() == "x11" && !said) {
            std::fprintf(stderr, "teskarn: frames go through SDL's window surface: %s\n",
                         why.c_str());
            said = true;
        }
        wanted = "surface";
    }
    if (wanted == "surface") {
        // The fastest way here: the frame is converted once, into the memory the window system
        // shows, with no texture upload and no blit (measured against the renderers in
        // bench/limit.cpp).
        SDL_Surface* surface = SDL_GetWindowSurface(w.window.get());
        Rgb32Order order;
        if (surface != nullptr && surface->w >= w.width && surface->h >= w.height &&
            surface_order(surface->format->format, &order)) {
            w.window_surface = true;
            w.order = order;
            SDL_FillRect(surface, nullptr, 0);  // starts black, as the class background promises
            SDL_UpdateWindowSurface(w.window.get());
            return true;
        }
        // A surface we cannot write directly: a renderer converts instead.
        w.renderer.reset(SDL_CreateRenderer(w.window.get(), -1, SDL_RENDERER_SOFTWARE));
    } else {
        w.renderer.reset(SDL_CreateRenderer(w.window.get(), index, 0));
    }
    if (!w.renderer) w.renderer.reset(SDL_CreateRenderer(w.window.get(), -1, 0));
    if (!w.renderer || !create_texture(w)) return false;
    SDL_SetRenderDrawColor(w.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(w.renderer.get());
    return true;
}

bool SdlBackend::create_native_window(HWND hwnd, const char* title, int x, int y, int width,
                                      int height, std::uint32_t style, std::uint32_t ex_style) {
    if (!ok_ || width <= 0 || height <= 0 || find(hwnd) != nullptr) return false;
    Uint32 flags = 0;
    if ((style & WS_VISIBLE) == 0) flags |= SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
    if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;

    auto w = std::make_unique<NativeWindow>();
    w->hwnd = hwnd;
    w->width = width;
    w->height = height;
    const std::string utf8_title = cp932_to_utf8(title != nullptr ? title : "");
    w->window.reset(SDL_CreateWindow(utf8_title.c_str(), x, y, width, height, flags));
    if (!w->window) {
        std::fprintf(stderr, "teskarn-bench: cannot create a window: %s\n", SDL_GetError());
        return false;
    }
    set_x11_window_name(w->window.get(), utf8_title.c_str());
    w->id = SDL_GetWindowID(w->window.get());
    w->minimised = (SDL_GetWindowFlags(w->window.get()) & SDL_WINDOW_MINIMIZED) != 0;
    if (!attach_presenter(*w)) {
        std::fprintf(stderr, "teskarn-bench: cannot draw into a window: %s\n", SDL_GetError());
        return false;
    }
    if (first_window_ == nullptr || find(first_window_) == nullptr) first_window_ = hwnd;
    if (!x11_events_.watching()) x11_events_ = X11EventWatch(w->window.get());
    windows_.push_back(std::move(w));
    return true;
}

void SdlBackend::destroy_native_window(HWND hwnd) {
    finish_present();  // its surface must outlive the conversion into it
    if (pointer_window_ == hwnd) pointer_window_ = nullptr;
    std::erase_if(windows_,
                  [hwnd](const std::unique_ptr<NativeWindow>& w) { return w->hwnd == hwnd; });
}

void SdlBackend::show_native_window(HWND hwnd) {
    if (NativeWindow* w = find(hwnd)) SDL_ShowWindow(w->window.get());
}

void SdlBackend::raise_native_window(HWND hwnd) {
    if (NativeWindow* w = find(hwnd)) SDL_RaiseWindow(w->window.get());
}

void SdlBackend::set_native_enabled(HWND hwnd, bool enabled) {
    if (NativeWindow* w = find(hwnd)) w->enabled = enabled;
}

void SdlBackend::set_native_icon(HWND hwnd, int resource) {
    NativeWindow* w = find(hwnd);
    std::vector<std::uint32_t> pixels = icon_resource(resource);
    if (w == nullptr || pixels.empty()) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kProgramIconSize, kProgramIconSize, 32,
                                           kProgramIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(w->window.get(), icon);  // copied by SDL
    SDL_FreeSurface(icon);
}

void SdlBackend::dispatch(const SDL_Event& event) {
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        // The textures went with the device: make new ones and have every window redrawn.
        for (auto& w : windows_) {
            if (w->renderer) create_texture(*w);
            if (is_window(w->hwnd)) invalidate_rect(w->hwnd, false);
        }
        return;
    }
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
        event.type == SDL_MOUSEBUTTONUP) {
        // The pointer as the window's own events place it: the global state can lag behind
        // motion that comes without raw input events (synthetic input, remote desktops).
        const bool motion = event.type == SDL_MOUSEMOTION;
        if (NativeWindow* w = find_id(motion ? event.motion.windowID : event.button.windowID)) {
            pointer_window_ = w->hwnd;
            pointer_ = motion ? POINT{event.motion.x, event.motion.y}
                              : POINT{event.button.x, event.button.y};
        }
    } else if (event.type == SDL_MOUSEWHEEL) {
        if (NativeWindow* w = find_id(event.wheel.windowID)) {
            SDL_GetWindowPosition(w->window.get(), &input_.origin_x, &input_.origin_y);
        }
    } else if (event.type == SDL_WINDOWEVENT) {
        if (NativeWindow* w = find_id(event.window.windowID)) {
            input_.client_width = w->width;
            input_.client_height = w->height;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && pointer_window_ == w->hwnd)
                pointer_window_ = nullptr;
            input_.minimised = w->minimised;
            const Translation t = translate_event(event, input_);
            w->minimised = input_.minimised;
            deliver(t);
            return;
        }
    } else if (event.type == SDL_DISPLAYEVENT) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            input_.display_bits = desktop_bits(mode.format);
            input_.display_width = mode.w;
            input_.display_height = mode.h;
        }
    }

    deliver(translate_event(event, input_));
}

void SdlBackend::deliver(const Translation& t) {
    for (const KeyStateChange& k : t.keys()) input_key_state(k.vk, k.down);

    HWND target = nullptr;
    if (t.target == Translation::Target::event_window) {
        NativeWindow* w = find_id(t.window_id);
        if (w == nullptr || (t.input && !w->enabled)) return;
        target = w->hwnd;
    } else if (t.target == Translation::Target::main_window) {
        target = main_window();
    }
    if (target == nullptr || !is_window(target)) return;
    if (t.invalidate) invalidate_rect(target, false);
    for (const TranslatedMessage& m : t.messages())
        post_message(target, m.message, m.wParam, m.lParam);
}

void SdlBackend::pump_events() {
    if (!ok_) return;
    // The measured pass hands messages out after every frame, and most turns find none. On X,
    // SDL's pump looks only when SDL's queue or its connection holds something, and at least
    // every kLookAtLeastMs for what it does on its own time (keeping the screen saver off while
    // the program runs) and events the X library may hold further down than its queue.
    const std::int64_t now = steady_ns();
    if (x11_events_.watching() && now - last_look_ns_ < kLookAtLeastMs * kNsPerMs &&
        !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && !x11_events_.maybe_waiting())
        return;
    last_look_ns_ = now;
    // One look at the window system a turn, as the program's own peek makes: SDL_PollEvent would
    // look again before handing out each event, and once more to find none left.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        dispatch(event);
}

void SdlBackend::wait_events() {
    // A short sleep, not SDL's blocking wait: that wait is ended by an event another thread
    // sends to one of our windows over a second X connection, and when the window is being
    // destroyed meanwhile (a close while the program idles) the X error ends the process.
    finish_present();  // an idle program shows its last frame
    if (ok_) SDL_Delay(kIdleWaitMs);
}

bool SdlBackend::begin_frame(NativeWindow& w, const std::uint16_t* pixels, int width, int height,
                             ConvertJob* job) {
    void* dst = nullptr;
    int pitch = 0;
    int target_width = w.width;
    int target_height = w.height;
    if (w.window_surface) {
        // Fetched every frame: the window system may have replaced it (a resize, a lost image).
        SDL_Surface* s = SDL_GetWindowSurface(w.window.get());
        if (s == nullptr || !surface_order(s->format->format, &w.order)) return false;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        dst = s->pixels;
        pitch = s->pitch;
        target_width = s->w;
        target_height = s->h;
    } else if (w.shm_images) {
        const ShmImage image = w.shm_images->begin();
        dst = image.pixels;
        pitch = image.pitch;
        w.order = image.order;
    } else if (!w.texture || SDL_LockTexture(w.texture.get(), nullptr, &dst, &pitch) != 0) {
        return false;
    }
    job->src = pixels;
    job->src_pitch = width;
    job->width = std::min({width, w.width, target_width});
    job->height = std::min({height, w.height, target_height});
    job->dst = dst;
    job->dst_pitch = pitch;
    job->order = w.order;
    return true;
}

void SdlBackend::end_frame(NativeWindow& w, int width, int height) {
    if (w.window_surface) {
        SDL_Surface* s = SDL_GetWindowSurface(w.window.get());
        if (s != nullptr && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(w.window.get());
        return;
    }
    if (w.shm_images) {
        w.shm_images->put();
        return;
    }
    SDL_UnlockTexture(w.texture.get());
    const SDL_Rect rect{0, 0, width, height};
    SDL_RenderCopy(w.renderer.get(), w.texture.get(), &rect, &rect);
    SDL_RenderPresent(w.renderer.get());
}

void SdlBackend::set_present_thread(PresentThread use) {
    // Asked again with the same answer, the frame in flight stays in flight (a caller that
    // sets it every frame would otherwise undo the overlap).
    if (use == present_thread_) return;
    finish_present();
    present_thread_ = use;
}

bool SdlBackend::presents_in_background() {
    if (!ok_ || present_thread_ == PresentThread::off) return false;
    // While the machine is too busy for the thread, frames go one after the other from one back
    // buffer, exactly as with the thread off; the chooser says when the machine is free again.
    return present_thread_ != PresentThread::chosen || !chooser_.still_busy(steady_ns());
}

void SdlBackend::use_present_chooser(PresentChooser chooser) {
    finish_present();
    chooser_ = std::move(chooser);
    present_thread_ = PresentThread::chosen;
}

void SdlBackend::present_async(HWND hwnd, const std::uint16_t* pixels, int width, int height) {
    land_frame();
    NativeWindow* w = find(hwnd);
    const bool thread =
        present_thread_ == PresentThread::on || (present_thread_ == PresentThread::chosen &&
                                                 chooser_.next(steady_ns()) == PresentPath::thread);
    if (!thread || w == nullptr || !converts_in_place(*w) || pixels == nullptr || width <= 0 ||
        height <= 0) {
        ++sent_[false];
        present(hwnd, pixels, width, height);
        return;
    }
    // The memory is fetched (and a surface locked) here, on the window's thread; the converter
    // only writes it, and nothing here asks SDL or the X server for it again until the frame
    // lands.
    ConvertJob job;
    if (!begin_frame(*w, pixels, width, height, &job)) return;
    ++sent_[true];
    in_flight_.start(job, w->id);
}

void SdlBackend::land_frame() {
    const std::optional<std::uintptr_t> id = in_flight_.finish();
    if (!id) return;
    // Into memory of the window's own size: shown whole.
    if (NativeWindow* w = find_id(static_cast<std::uint32_t>(*id))) end_frame(*w, 0, 0);
}

void SdlBackend::finish_present() {
    land_frame();
    for (auto& w : windows_) {
        if (w->shm_images) w->shm_images->settle();
    }
}

void SdlBackend::present(HWND hwnd, const std::uint16_t* pixels, int width, int height) {
    land_frame();
    NativeWindow* w = find(hwnd);
    if (w == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    ConvertJob job;
    if (!begin_frame(*w, pixels, width, height, &job)) return;
    convert(job);
    end_frame(*w, job.width, job.height);
    // With no processor free the X server copies this frame only when it gets ours: waiting for
    // it now hands ours over at once, where going on would have it wait for a turn while we
    // convert the next (measured beside one busy process: 3 % more frames).
    if (w->shm_images && present_thread_ == PresentThread::chosen && chooser_.machine_busy())
        w->shm_images->settle();
}

SDL_Window* SdlBackend::native_window(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr ? w->window.get() : nullptr;
}

int SdlBackend::frames_unanswered(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr && w->shm_images ? w->shm_images->unanswered() : 0;
}

std::string SdlBackend::presenter_name(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr) return {};
    if (w->window_surface) return "window surface";
    if (w->shm_images) return "X shared memory";
    SDL_RendererInfo info;
    if (!w->renderer || SDL_GetRendererInfo(w->renderer.get(), &info) != 0) return {};
    return info.name;
}

std::vector<std::uint32_t> SdlBackend::read_client_pixels(HWND hwnd) {
    finish_present();
    NativeWindow* w = find(hwnd);
    if (w == nullptr) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w->width) * w->height);
    if (w->shm_images) {
        const ShmImage image = w->shm_images->shown();
        const Uint32 format = image.order == Rgb32Order::argb8888 ? SDL_PIXELFORMAT_ARGB8888
                                                                  : SDL_PIXELFORMAT_ABGR8888;
        if (SDL_ConvertPixels(w->width, w->height, format, image.pixels, image.pitch,
                              SDL_PIXELFORMAT_ARGB8888, out.data(), w->width * 4) != 0)
            return {};
        return out;
    }
    if (w->window_surface) {
        SDL_Surface* s = SDL_GetWindowSurface(w->window.get());
        if (s == nullptr || s->w < w->width || s->h < w->height) return {};
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return {};
        const int result =
            SDL_ConvertPixels(w->width, w->height, s->format->format, s->pixels, s->pitch,
                              SDL_PIXELFORMAT_ARGB8888, out.data(), w->width * 4);
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (result != 0) return {};
        return out;
    }
    if (!w->renderer) return {};
    const SDL_Rect rect{0, 0, w->width, w->height};
    if (SDL_RenderReadPixels(w->renderer.get(), &rect, SDL_PIXELFORMAT_ARGB8888, out.data(),
                             w->width * 4) != 0) {
        return {};
    }
    return out;
}

int SdlBackend::show_dialog(HWND owner, const DialogRequest& request) {
    finish_present();
    std::string caption;
    std::uint32_t type = request.type;
    if (request.kind == DialogRequest::Kind::already_running) {
        caption = "TESKARN";
        type = MB_OK;
    } else {
        caption = cp932_to_utf8(request.caption);
    }
    const std::string text = message_to_utf8(request.text);
    DialogButtons buttons = buttons_for(type);

    SDL_MessageBoxData box{};
    box.flags = icon_flags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    NativeWindow* parent = owner != nullptr ? find(owner) : nullptr;
    box.window = parent != nullptr ? parent->window.get() : nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = buttons.count;
    box.buttons = buttons.data;
    int answer = -1;
    // Without a window system the box cannot appear (and helper programs that would try are
    // not asked); the text still reaches the user.
    const bool window_system = env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
    if (!window_system || SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return unshown_box_answer(type);
    }
    return answer < 0 ? buttons.escape_id : answer;
}

ScreenMetrics SdlBackend::screen_metrics() {
    ScreenMetrics m;
    SDL_DisplayMode mode;
    if (ok_ && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        m.width = mode.w;
        m.height = mode.h;
        m.bits_per_pixel = desktop_bits(mode.format);
    }
    if (caption_height_ == 0) {
        for (auto& w : windows_) {
            if (SDL_GetWindowFlags(w->window.get()) & SDL_WINDOW_BORDERLESS) continue;
            int top = 0;
            if (SDL_GetWindowBordersSize(w->window.get(), &top, nullptr, nullptr, nullptr) == 0 &&
                top > 0) {
                caption_height_ = top;
                break;
            }
        }
    }
    m.caption_height = caption_height_ > 0 ? caption_height_ : kDefaultCaptionHeight;
    return m;
}

POINT SdlBackend::cursor_position() {
    if (NativeWindow* w = pointer_window_ != nullptr ? find(pointer_window_) : nullptr) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(w->window.get(), &x, &y);
        return POINT{x + pointer_.x, y + pointer_.y};
    }
    // Outside every window of ours only the global state knows.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return POINT{x, y};
}

POINT SdlBackend::client_origin(HWND hwnd) {
    POINT p;
    if (NativeWindow* w = find(hwnd)) SDL_GetWindowPosition(w->window.get(), &p.x, &p.y);
    return p;
}

void SdlBackend::set_cursor_visible(HWND, bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::capture_mouse(HWND, bool capture) {
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::stop_text_input(HWND) {
    SDL_StopTextInput();
}

std::uint64_t SdlBackend::free_disk_bytes() {
    struct statvfs fs;
    if (statvfs(".", &fs) != 0) return 0;
    return static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize;
}

std::string SdlBackend::executable_path() {
    return host::executable_path();
}

bool SdlBackend::swap_mouse_buttons(bool) {
    return false;
}

bool SdlBackend::open_audio() {
    if (audio_.is_open()) return true;
    // A machine without a sound card is no error: the program says so in one line of its own,
    // and the sound library says nothing.
    silence_alsa_errors();
    if (!audio_subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            note("sound", std::string("no sound device (") + SDL_GetError() + "): going on silent");
            return false;
        }
        audio_subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // Opened paused and never fed: the program plays nothing, it only holds the device.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        note("sound", std::string("no sound device (") + SDL_GetError() + "): going on silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_ = false;
        return false;
    }
    audio_ = SdlAudioDevice(id);
    return true;
}

void SdlBackend::close_audio() {
    audio_.reset();
    if (audio_subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_ = false;
    }
}

std::string SdlBackend::lock_folder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (dir != nullptr && dir[0] != '\0' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return "/tmp";
}

}  // namespace host
