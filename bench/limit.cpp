// The benchmark's measured frame against the limit of the machine, side by side in one run and
// on the same video driver (SDL's offscreen driver, and the X server named by DISPLAY when set):
//   floor  a bare SDL loop that uploads an already 32-bit 800 x 600 frame to a streaming
//          texture, copies it and presents it (every renderer SDL offers; the fastest counts),
//   naive  the same loop with an RGB555 texture, SDL converting,
//   floor_surface  the true floor of SDL's window surface: a bare loop that copies an already
//          32-bit frame into a window's own surface and calls SDL_UpdateWindowSurface,
//   floor_shm  on X only, what the X server itself can take: a bare loop putting two ready
//          32-bit shared-memory images (MIT-SHM) in turn, each used again only after the
//          server's completion event,
//   floor_shm_write  the same loop writing every pixel of a ready 32-bit frame into the image
//          before putting it: the floor of our own path on X,
//   ours   the program's own frame, draw_title_frame + present_full_frame, on the real main
//          window, as TESKARN_PRESENT_THREADS sets it; also ours_sequential (converted on the main
//          thread) and ours_thread (converted on a second thread while the next is drawn), and
//          on X ours_surface: the frame one after the other through SDL's window surface. Every
//          ours_ loop pumps the program's messages after each frame, as the program does.
// Each figure is frames per 6000 ms. The loops take turns in short slices, round after round,
// so that the load of a shared machine falls on all of them alike; a figure is its frames over
// its slices' wall time, scaled to 6000 ms.
//
// --busy N starts N processes that spin on the processor for the whole run, each in a session of
// its own as an unrelated program would be, so that the figures show what background work does
// to each path; they end with bench-limit, however it ends (the kernel kills them when it dies,
// and each stops by itself after kBusyLimitSeconds of processor time anyway).
//
// BM_FrameParts times draw_title_frame and the RGB555 -> 32-bit conversion against memcpy of
// the bytes they write, alternately on one thread's CPU clock.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/message_pump.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/paths.h"
#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/x11_shm_presenter.h"
#include "program/entry.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "screens/title_scene.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;
constexpr double kSliceSeconds = 0.1;
int g_busy = 0;  // processes spinning beside the run (--busy)

using Clock = std::chrono::steady_clock;

double thread_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int rounds() {
    const char* v = getenv("TESKARN_LIMIT_ROUNDS");
    const int n = v != nullptr ? atoi(v) : 0;
    return n > 0 ? n : 10;
}

std::vector<std::uint16_t> test_frame() {
    std::vector<std::uint16_t> frame(kPixels);
    std::uint32_t seed = 12345;
    for (auto& p : frame) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint16_t>((seed >> 16) & 0x7FFF);
    }
    return frame;
}

// The program as teskarn-score sets it up: data loaded, title pictures ready, main window open.
class Program {
  public:
    explicit Program(host::SdlBackend& backend) {
        host::set_backend(&backend);
        set_program_folder(TESKARN_BINARY_DIR "/");
        if (prepare_back_buffer() == -1) return;
        if (load_startup_assets() == -1 || load_title_assets() == -1) return;
        build_brightness_tables();
        if (start_title_animation() == -1) return;
        static host::WNDCLASSEX window_class;
        window_class = main_window_class();
        if (open_main_window(window_class, window_title()) == -1) return;
        ok_ = drain_messages() == 0;
    }
    ~Program() {
        g_main_window.reset();
        g_main_window_handle = nullptr;
        host::reset();
        host::set_backend(nullptr);
    }
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// One contender: a frame to repeat, and the window to bring forward while it runs (under X a
// covered window would present nothing).
struct Loop {
    std::string name;
    SDL_Window* window = nullptr;
    std::function<bool()> frame;   // false: stop (the window was closed)
    std::function<void()> finish;  // at the end of a slice: the last frame onto the window
    double seconds = 0;
    long frames = 0;
    double per_6000ms() const { return seconds > 0 ? frames * 6.0 / seconds : 0; }
};

// A bare upload-copy-present loop with its own window, renderer and texture.
struct BareLoop {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::string renderer_name;
    ~BareLoop() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    // The texture in `format`, or the renderer's first (its preferred) 32-bit one when 0.
    bool open(int driver, Uint32 format) {
        window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, driver, 0) : nullptr;
        SDL_RendererInfo info;
        if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return false;
        renderer_name = info.name;
        if (format == 0) {
            for (Uint32 i = 0; i < info.num_texture_formats && format == 0; ++i) {
                if (SDL_BYTESPERPIXEL(info.texture_formats[i]) == 4 &&
                    !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]))
                    format = info.texture_formats[i];
            }
        }
        texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        return texture != nullptr;
    }
    void frame(const void* pixels, int bytes_per_pixel) {
        void* dst = nullptr;
        int pitch = 0;
        const int row = kWidth * bytes_per_pixel;
        if (SDL_LockTexture(texture, nullptr, &dst, &pitch) == 0) {
            for (int y = 0; y < kHeight; ++y) {
                std::memcpy(static_cast<char*>(dst) + std::size_t(pitch) * y,
                            static_cast<const char*>(pixels) + std::size_t(row) * y, row);
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

// A bare copy-to-window-surface loop with its own window: the floor of how our frames travel.
struct SurfaceLoop {
    SDL_Window* window = nullptr;
    ~SurfaceLoop() {
        if (window) SDL_DestroyWindow(window);
    }
    bool open() {
        window = SDL_CreateWindow("bare surface", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        SDL_Surface* s = window ? SDL_GetWindowSurface(window) : nullptr;
        return s != nullptr && s->w >= kWidth && s->h >= kHeight && s->format->BytesPerPixel == 4;
    }
    void frame(const std::uint32_t* pixels) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (s == nullptr) return;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        constexpr std::size_t row = kWidth * 4;
        if (static_cast<std::size_t>(s->pitch) == row) {
            std::memcpy(s->pixels, pixels, row * kHeight);
        } else {
            for (int y = 0; y < kHeight; ++y) {
                std::memcpy(static_cast<char*>(s->pixels) + std::size_t(s->pitch) * y,
                            pixels + std::size_t(kWidth) * y, row);
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_UpdateWindowSurface(window);
    }
};

// Two shared-memory images put in turn with their own window: the X server's own limit.
struct ShmLoop {
    SDL_Window* window = nullptr;
    std::unique_ptr<host::X11ShmPresenter> images;
    ~ShmLoop() {
        images.reset();  // before its window
        if (window) SDL_DestroyWindow(window);
    }
    // Both images hold `pixels` from the start: "ready".
    bool open(const std::uint32_t* pixels) {
        window = SDL_CreateWindow("bare shm", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        std::string why;
        images = host::X11ShmPresenter::open(window, kWidth, kHeight, &why);
        if (!images) return false;
        for (int i = 0; i < 2; ++i) {
            write(pixels);
            images->put();
        }
        images->settle();
        return true;
    }
    void write(const std::uint32_t* pixels) {
        const host::ShmImage image = images->begin();
        constexpr std::size_t row = kWidth * 4;
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(static_cast<char*>(image.pixels) + std::size_t(image.pitch) * y,
                        pixels + std::size_t(kWidth) * y, row);
        }
    }
};

// Brings `current` forward by hiding every other window it could be covered by.
void show_only(std::vector<Loop>& loops, const Loop& current) {
    for (Loop& l : loops) {
        if (l.window != nullptr && &l != &current) SDL_HideWindow(l.window);
    }
    if (current.window != nullptr) SDL_ShowWindow(current.window);
}

void run_rounds(std::vector<Loop>& loops, int round_count) {
    for (int r = 0; r < round_count; ++r) {
        for (Loop& l : loops) {
            show_only(loops, l);
            for (int warm = 0; warm < 3; ++warm) l.frame();
            const Clock::time_point start = Clock::now();
            const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(kSliceSeconds));
            long n = 0;
            Clock::time_point now = start;
            while (now < end) {
                if (!l.frame()) return;
                ++n;
                now = Clock::now();
            }
            if (l.finish) {
                l.finish();
                now = Clock::now();
            }
            l.seconds += std::chrono::duration<double>(now - start).count();
            l.frames += n;
        }
    }
}

void BM_Limit(benchmark::State& state, const char* driver) {
    if (driver != nullptr) {
        setenv("SDL_VIDEODRIVER", driver, 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    const std::vector<std::uint16_t> frame16 = test_frame();
    std::vector<std::uint32_t> frame32(kPixels);
    host::convert_rgb555_row(frame16.data(), frame32.data(), kPixels, host::Rgb32Order::argb8888);

    auto backend = std::make_unique<host::SdlBackend>();
    if (!backend->ok()) {
        state.SkipWithError(backend->error().c_str());
        return;
    }
    std::vector<std::unique_ptr<BareLoop>> bare;
    std::vector<Loop> loops;
    // Floors and naive ports on every renderer.
    for (int d = 0; d < SDL_GetNumRenderDrivers(); ++d) {
        for (const bool naive : {false, true}) {
            auto b = std::make_unique<BareLoop>();
            if (!b->open(d, naive ? SDL_PIXELFORMAT_RGB555 : 0)) continue;
            BareLoop* p = b.get();
            const void* pixels = naive ? static_cast<const void*>(frame16.data()) : frame32.data();
            const int bpp = naive ? 2 : 4;
            loops.push_back({std::string(naive ? "naive_" : "floor_") + p->renderer_name,
                             p->window,
                             [p, pixels, bpp] {
                                 p->frame(pixels, bpp);
                                 return true;
                             },
                             {}});
            bare.push_back(std::move(b));
        }
    }
    SurfaceLoop surface_loop;
    if (surface_loop.open()) {
        SurfaceLoop* p = &surface_loop;
        const std::uint32_t* pixels = frame32.data();
        loops.push_back({"floor_surface",
                         p->window,
                         [p, pixels] {
                             p->frame(pixels);
                             return true;
                         },
                         {}});
    }
    ShmLoop shm_loop;
    if (shm_loop.open(frame32.data())) {
        ShmLoop* p = &shm_loop;
        const std::uint32_t* pixels = frame32.data();
        loops.push_back({"floor_shm", p->window,
                         [p] {
                             p->images->begin();
                             p->images->put();
                             return true;
                         },
                         [p] { p->images->settle(); }});
        loops.push_back({"floor_shm_write", p->window,
                         [p, pixels] {
                             p->write(pixels);
                             p->images->put();
                             return true;
                         },
                         [p] { p->images->settle(); }});
    }
    // Our frame through each other way of presenting, on windows of the backend itself.
    static int keys[8];
    int key_count = 0;
    const char* asked = getenv("TESKARN_PRESENT");
    const std::string user_present = asked != nullptr ? asked : "";
    // SDL's window surface among them: on X the frame one after the other as it went before
    // the shared-memory images.
    struct Presenter {
        const char* request;  // TESKARN_PRESENT
        const char* name;     // presenter_name
    };
    const Presenter presenters[] = {{"software", "software"},
                                    {"opengl", "opengl"},
                                    {"opengles2", "opengles2"},
                                    {"surface", "window surface"}};
    for (const Presenter& presenter : presenters) {
        setenv("TESKARN_PRESENT", presenter.request, 1);
        auto* hwnd = reinterpret_cast<host::HWND>(&keys[key_count++]);
        if (!backend->create_native_window(hwnd, "ours", 0, 0, kWidth, kHeight, host::WS_POPUP, 0))
            continue;
        if (backend->presenter_name(hwnd) != presenter.name) continue;
        // Elsewhere the main window has the window surface itself (ours_sequential).
        if (std::strcmp(presenter.request, "surface") == 0 && backend->video_driver() != "x11")
            continue;
        host::SdlBackend* be = backend.get();
        loops.push_back({std::string("ours_") + presenter.request,
                         backend->native_window(hwnd),
                         [be, hwnd] {
                             draw_title_frame();
                             const BackBuffer& bb = g_main_window.back_buffer;
                             be->present(hwnd, bb.pixels, bb.width, bb.height);
                             // The program's own frame pumps its messages too.
                             return drain_messages() == 0;
                         },
                         {}});
    }
    // The main window as the user asked (TESKARN_PRESENT=surface: the frame as it went before).
    if (user_present.empty()) {
        unsetenv("TESKARN_PRESENT");
    } else {
        setenv("TESKARN_PRESENT", user_present.c_str(), 1);
    }
    // The program's own measured frame on its main window, presented as the program chooses.
    Program program(*backend);
    if (!program.ok()) {
        state.SkipWithError("cannot set the program up (data.le7 in the build folder?)");
        return;
    }
    const std::string ours_presenter = backend->presenter_name(g_main_window_handle);
    // Left shown throughout (hiding it would reach the program as window messages); every other
    // window is hidden while this one runs. With and without the present thread, side by side.
    host::SdlBackend* be = backend.get();
    using Use = host::SdlBackend::PresentThread;
    const Use by_default = be->present_thread();
    loops.push_back({"ours_sequential", nullptr,
                     [be] {
                         be->set_present_thread(Use::off);
                         draw_title_frame();
                         return present_full_frame(1) == 0;
                     },
                     [be] { end_full_frames(); }});
    loops.push_back({"ours_thread", nullptr,
                     [be] {
                         be->set_present_thread(Use::on);
                         draw_title_frame();
                         return present_full_frame(1) == 0;
                     },
                     [be] { end_full_frames(); }});
    // The program as it runs, with the thread as TESKARN_PRESENT_THREADS sets it.
    loops.push_back({"ours", nullptr,
                     [be, by_default] {
                         be->set_present_thread(by_default);
                         draw_title_frame();
                         return present_full_frame(1) == 0;
                     },
                     [be] { end_full_frames(); }});

    for (auto _ : state) run_rounds(loops, rounds());

    double floor = 0, naive = 0, ours = 0, floor_surface = 0, sequential = 0, thread = 0;
    double floor_shm = 0, floor_shm_write = 0;
    std::string floor_name, naive_name;
    std::printf("\n%-22s %12s   (video driver %s, %d rounds of %.0f ms slices, %d busy)\n", "loop",
                "frames/6000ms", backend->video_driver().c_str(), rounds(), kSliceSeconds * 1000,
                g_busy);
    for (const Loop& l : loops) {
        const double f = l.per_6000ms();
        std::printf("%-22s %12.0f\n", l.name.c_str(), f);
        state.counters[l.name] = f;
        if (l.name == "floor_surface") {
            floor_surface = f;
        } else if (l.name == "floor_shm") {
            floor_shm = f;
        } else if (l.name == "floor_shm_write") {
            floor_shm_write = f;
        } else if (l.name.rfind("floor_", 0) == 0 && f > floor) {
            floor = f;
            floor_name = l.name;
        }
        if (l.name.rfind("naive_", 0) == 0 && f > naive) {
            naive = f;
            naive_name = l.name;
        }
        if (l.name == "ours") ours = f;
        if (l.name == "ours_sequential") sequential = f;
        if (l.name == "ours_thread") thread = f;
    }
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf(
        "floor (1) = %s %.0f, naive (2) = %s %.0f, ours (3) = %s%s %.0f, floor_surface (4) "
        "= %.0f\n",
        floor_name.c_str(), floor, naive_name.c_str(), naive, ours_presenter.c_str(),
        by_default == Use::chosen ? " + present thread where faster"
        : by_default == Use::on   ? " + present thread"
                                  : "",
        ours, floor_surface);
    std::printf("(3)/(1) = %.2f (target >= 0.9), (3)/(2) = %.2f, (3)/(4) = %.2f (target >= 1.0)\n",
                ratio(ours, floor), ratio(ours, naive), ratio(ours, floor_surface));
    std::printf(
        "(3)/(4) one after the other = %.2f, with the present thread = %.2f, as by default "
        "= %.2f (%d busy)\n\n",
        ratio(sequential, floor_surface), ratio(thread, floor_surface), ratio(ours, floor_surface),
        g_busy);
    if (floor_shm_write > 0) {
        std::printf(
            "floor_shm (5) = %.0f, floor_shm_write (6) = %.0f\n"
            "(3)/(6) = %.2f (target >= 0.9), (3)/(5) = %.2f; against (6) one after the other = "
            "%.2f, with the present thread = %.2f (%d busy)\n\n",
            floor_shm, floor_shm_write, ratio(ours, floor_shm_write), ratio(ours, floor_shm),
            ratio(sequential, floor_shm_write), ratio(thread, floor_shm_write), g_busy);
        state.counters["ours_per_floor_shm_write"] = ratio(ours, floor_shm_write);
        state.counters["ours_per_floor_shm"] = ratio(ours, floor_shm);
    }
    if (by_default == Use::chosen) {
        const host::PresentChooser& chooser = be->present_chooser();
        const double on_thread = static_cast<double>(chooser.frames(host::PresentPath::thread));
        const double all = on_thread + chooser.frames(host::PresentPath::sequential);
        std::printf("as by default: %.0f %% of the frames on the present thread\n\n",
                    all > 0 ? 100 * on_thread / all : 0);
    }
    std::fflush(stdout);
    state.counters["ours_per_floor"] = ratio(ours, floor);
    state.counters["ours_per_naive"] = ratio(ours, naive);
    state.counters["ours_per_floor_surface"] = ratio(ours, floor_surface);
    state.counters["sequential_per_floor_surface"] = ratio(sequential, floor_surface);
    state.counters["thread_per_floor_surface"] = ratio(thread, floor_surface);
}

// Times `ours` and `reference` alternately on this thread's CPU clock; returns ours / reference.
template <class Ours, class Reference>
double time_pair(int iterations, Ours ours, Reference reference, double* ours_us,
                 double* reference_us) {
    double ours_s = 0, reference_s = 0;
    for (int i = 0; i < iterations; ++i) {
        const double t0 = thread_seconds();
        ours();
        benchmark::ClobberMemory();
        const double t1 = thread_seconds();
        reference();
        benchmark::ClobberMemory();
        const double t2 = thread_seconds();
        ours_s += t1 - t0;
        reference_s += t2 - t1;
    }
    *ours_us = ours_s * 1e6 / iterations;
    *reference_us = reference_s * 1e6 / iterations;
    return reference_s > 0 ? ours_s / reference_s : 0;
}

void BM_FrameParts(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::SdlBackend backend;
    if (!backend.ok()) {
        state.SkipWithError(backend.error().c_str());
        return;
    }
    Program program(backend);
    if (!program.ok()) {
        state.SkipWithError("cannot set the program up (data.le7 in the build folder?)");
        return;
    }
    std::vector<std::uint8_t> a(kBackBufferBytes * 2, 1), b(kBackBufferBytes * 2, 2);
    const std::vector<std::uint16_t> frame16 = test_frame();
    std::vector<std::uint32_t> out(kPixels);
    constexpr int kIterations = 400;
    double draw = 0, convert = 0, headline = 0;
    double draw_us = 0, memcpy960_us = 0, convert_us = 0, memcpy1920_us = 0, headline_us = 0,
           unused = 0;
    for (auto _ : state) {
        // Whole cycles of the cross-fade (18 frames), so every step is counted as often as it runs.
        draw = time_pair(
            kIterations / 18 * 18, [] { draw_title_frame(); },
            [&] { std::memcpy(b.data(), a.data(), kBackBufferBytes); }, &draw_us, &memcpy960_us);
        headline = time_pair(
            kIterations, [] { draw_large_line(); }, [] {}, &headline_us, &unused);
        convert = time_pair(
            kIterations,
            [&] {
                host::convert_rgb555_image(frame16.data(), kWidth, kWidth, kHeight, out.data(),
                                           kWidth * 4, host::Rgb32Order::argb8888);
            },
            [&] { std::memcpy(b.data(), a.data(), kPixels * 4); }, &convert_us, &memcpy1920_us);
    }
    (void)headline;
    state.counters["draw_per_memcpy960k"] = draw;  // target <= 1.3
    state.counters["draw_us"] = draw_us;
    state.counters["headline_us"] = headline_us;
    state.counters["memcpy960k_us"] = memcpy960_us;
    state.counters["convert_per_memcpy1920k"] = convert;  // target <= 2
    state.counters["convert_us"] = convert_us;
    state.counters["memcpy1920k_us"] = memcpy1920_us;
}

constexpr rlim_t kBusyLimitSeconds = 600;
constexpr int kMaxBusy = 64;

// Spins until killed: by its parent at the end, by the kernel when the parent dies, or by its own
// processor-time limit.
[[noreturn]] void spin(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);  // the parent died before the line above
    setsid();
    const rlimit limit{kBusyLimitSeconds, kBusyLimitSeconds + 5};
    setrlimit(RLIMIT_CPU, &limit);
    volatile std::uint64_t n = 0;
    for (;;) n = n + 1;
}

class BusyProcesses {
  public:
    explicit BusyProcesses(int count) {
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) spin(parent);
            if (pid < 0) {
                std::perror("bench-limit: cannot start a busy process");
                break;
            }
            pids_.push_back(pid);
        }
    }
    ~BusyProcesses() {
        for (const pid_t pid : pids_) kill(pid, SIGKILL);
        for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

  private:
    std::vector<pid_t> pids_;
};

// Takes "--busy N" or "--busy=N" out of the arguments; -1 when it is malformed.
int take_busy_switch(int* argc, char** argv) {
    int busy = 0;
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--busy") == 0) {
            if (i + 1 >= *argc) return -1;
            value = argv[++i];
        } else if (std::strncmp(argv[i], "--busy=", 7) == 0) {
            value = argv[i] + 7;
        } else {
            argv[out++] = argv[i];
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || n < 0 || n > kMaxBusy) return -1;
        busy = static_cast<int>(n);
    }
    *argc = out;
    argv[out] = nullptr;
    return busy;
}

}  // namespace

int main(int argc, char** argv) {
    const int busy = take_busy_switch(&argc, argv);
    if (busy < 0) {
        std::fprintf(stderr, "bench-limit: --busy takes a number of processes from 0 to %d\n",
                     kMaxBusy);
        return 2;
    }
    // Before any thread exists: a child forked from one thread only has that thread.
    BusyProcesses busy_processes(busy);
    g_busy = busy;
    if (busy > 0) std::printf("%d busy process(es) spinning beside the run\n", busy);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_FrameParts", BM_FrameParts)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Limit/offscreen", BM_Limit, "offscreen")
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    const char* display = getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        benchmark::RegisterBenchmark("BM_Limit/x11", BM_Limit, nullptr)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
