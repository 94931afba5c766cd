// The benchmark's measured frame against the limit of the machine, side by side in one run and
// on the same video driver (SDL's offscreen driver, and the X server named by DISPLAY when set):
//   floor_frame  on X, the floor we hold the frame to: the plainest loop that does the frame's
//          own pixel work (bench/support/floor_frame.h) into two MIT-SHM images put in turn,
//          each used again only after its completion event; plain Xlib, one thread, built with
//          the best flags the compiler has for this machine,
//   floor  a bare SDL loop that uploads an already 32-bit 800 x 600 frame to a streaming
//          texture, copies it and presents it (every renderer SDL offers; the fastest counts),
//   naive  the same loop with an RGB555 texture, SDL converting,
//   floor_surface  a bare loop that copies an already 32-bit frame into a window's own surface
//          and calls SDL_UpdateWindowSurface,
//   floor_shm  on X only, what the X server itself can take: a bare loop putting two ready
//          32-bit shared-memory images (MIT-SHM) in turn through the program's presenter,
//   floor_shm_write  the same loop writing every pixel of a ready 32-bit frame into the image,
//   step_  on X, the way from floor_frame to the program's frame, one step a loop:
//          step_convert   floor_frame with our converter in place of the floor's widening,
//          step_headline  the picture copied into the back buffer and the headline drawn over
//                         it, then converted and put as step_convert,
//          step_draw      the program's draw_title_frame (the dissolve step, the full-screen
//                         copy, the headline), then converted and put as step_convert,
//          step_present   draw_title_frame, then the backend's present on the main window,
//          step_full_frame  draw_title_frame + present_full_frame without handing messages out,
//   ours   the program's own frame, draw_title_frame + present_full_frame, on the real main
//          window, as TESKARN_PRESENT_THREADS sets it; also ours_sequential (converted on the main
//          thread) and ours_thread (converted on a second thread while the next is drawn), and
//          on X ours_surface: the frame one after the other through SDL's window surface, and
//          ours_chosen: each frame the way the chooser finds faster, as the default goes where
//          the machine has the processors the thread needs (ours_trials: the same on timing
//          alone, the machine taken as free). Every
//          ours_ loop hands the program's messages out after each frame, as the program does.
// Each figure is frames per 6000 ms (bench/support/bench_support.h: slices taken in turn, round
// after round; TESKARN_LIMIT_ROUNDS rounds, TESKARN_LIMIT_LOOPS the loops).
//
// --busy N starts N processes that spin on the processor for the whole run, each in a session of
// its own as an unrelated program would be, so that the figures show what background work does
// to each path; they end with bench-limit, however it ends (the kernel kills them when it dies,
// and each stops by itself after kBusyLimitSeconds of processor time anyway).
//
// BM_FrameParts times draw_title_frame, the headline and the RGB555 -> 32-bit conversion against
// memcpy of the bytes they write, alternately on one thread's CPU clock; BM_MessagePump, on X,
// the hand-out of messages between frames against memcpy of the back buffer.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_services.h"
#include "core/message_pump.h"
#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/x11_shm_presenter.h"
#include "host/system_info.h"
#include "program/measured_scene.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "screens/title_scene.h"
#include "support/bench_support.h"
#include "support/floor_frame.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"
#include "x11/shm_floor.h"

namespace {

using bench::kHeight;
using bench::kPixels;
using bench::kWidth;
using bench::Loop;

constexpr double kDefaultSliceSeconds = 0.1;
constexpr int kDefaultRounds = 10;
int g_busy = 0;  // processes spinning beside the run (--busy)

int rounds() {
    return bench::rounds_from_environment(kDefaultRounds);
}

// Shows and hides an SDL window of its own as its loop's slice starts and ends: under X a
// covered window would present nothing.
std::function<void(bool)> shown(SDL_Window* window) {
    return [window](bool on) {
        if (on) {
            SDL_ShowWindow(window);
        } else {
            SDL_HideWindow(window);
        }
    };
}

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

// A bare copy-to-window-surface loop with its own window.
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

// Two shared-memory images of the program's presenter put in turn with their own window.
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

// Our converter from `pixels` into floor's next image, then put: the steps' way to the window.
void convert_and_put(bench::ShmFloor& floor, const std::uint16_t* pixels) {
    const bench::ShmFloor::Image image = floor.begin();
    host::convert_rgb555_image(
        pixels, kWidth, kWidth, kHeight, image.pixels, image.pitch,
        image.red_high ? host::Rgb32Order::argb8888 : host::Rgb32Order::abgr8888);
    floor.put();
}

void add(std::vector<Loop>& loops, Loop loop) {
    if (bench::loop_wanted(loop.name)) loops.push_back(std::move(loop));
}

void BM_Limit(benchmark::State& state, const char* driver) {
    if (driver != nullptr) {
        setenv("SDL_VIDEODRIVER", driver, 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    const std::vector<std::uint16_t> frame16 = bench::test_frame();
    std::vector<std::uint32_t> frame32(kPixels);
    host::convert_rgb555_row(frame16.data(), frame32.data(), kPixels, host::Rgb32Order::argb8888);

    auto backend = std::make_unique<host::SdlBackend>();
    if (!backend->ok()) {
        state.SkipWithError(backend->error().c_str());
        return;
    }
    const bool on_x = backend->video_driver() == "x11";
    std::vector<std::unique_ptr<BareLoop>> bare;
    std::vector<Loop> loops;
    // The floor of the frame's pixel work, first: every other loop is read against it.
    bench::ShmFloor floor_frame;
    std::string why_no_floor;
    const bool have_floor = on_x && floor_frame.open(&why_no_floor);
    if (have_floor) {
        bench::ShmFloor* f = &floor_frame;
        const std::uint16_t* picture = frame16.data();
        add(loops, {"floor_frame", [f](bool on) { f->show(on); },
                    [f, picture] {
                        f->frame(picture);
                        return true;
                    },
                    [f] { f->settle(); }});
    } else if (on_x) {
        std::printf("no floor_frame: %s\n", why_no_floor.c_str());
    }
    // Floors and naive ports on every renderer.
    for (int d = 0; d < SDL_GetNumRenderDrivers(); ++d) {
        for (const bool naive : {false, true}) {
            auto b = std::make_unique<BareLoop>();
            if (!b->open(d, naive ? SDL_PIXELFORMAT_RGB555 : 0)) continue;
            BareLoop* p = b.get();
            const void* pixels = naive ? static_cast<const void*>(frame16.data()) : frame32.data();
            const int bpp = naive ? 2 : 4;
            add(loops, {std::string(naive ? "naive_" : "floor_") + p->renderer_name,
                        shown(p->window),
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
        add(loops, {"floor_surface",
                    shown(p->window),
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
        add(loops, {"floor_shm", shown(p->window),
                    [p] {
                        p->images->begin();
                        p->images->put();
                        return true;
                    },
                    [p] { p->images->settle(); }});
        add(loops, {"floor_shm_write", shown(p->window),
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
        const std::string name = std::string("ours_") + presenter.request;
        if (!bench::loop_wanted(name)) continue;
        setenv("TESKARN_PRESENT", presenter.request, 1);
        auto* hwnd = reinterpret_cast<host::HWND>(&keys[key_count++]);
        if (!backend->create_native_window(hwnd, "ours", 0, 0, kWidth, kHeight, host::WS_POPUP, 0))
            continue;
        if (backend->presenter_name(hwnd) != presenter.name) continue;
        // Elsewhere the main window has the window surface itself (ours_sequential).
        if (std::strcmp(presenter.request, "surface") == 0 && !on_x) continue;
        host::SdlBackend* be = backend.get();
        add(loops, {name,
                    shown(backend->native_window(hwnd)),
                    [be, hwnd] {
                        draw_title_frame();
                        const BackBuffer& bb = g_main_window.back_buffer;
                        be->present(hwnd, bb.pixels, bb.width, bb.height);
                        // The program's own frame hands its messages out too.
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
    // Left shown throughout (hiding it would reach the program as window messages).
    std::optional<MeasuredScene> scene;
    scene.emplace(*backend);
    const SceneFailure failure = scene->start(TESKARN_BINARY_DIR "/");
    if (failure != SceneFailure::none) {
        state.SkipWithError(describe(failure));
        return;
    }
    const std::string ours_presenter = backend->presenter_name(g_main_window_handle);
    host::SdlBackend* be = backend.get();
    using Use = host::SdlBackend::PresentThread;
    const Use by_default = be->present_thread();
    if (have_floor) {
        bench::ShmFloor* f = &floor_frame;
        const std::uint16_t* picture = frame16.data();
        auto floor_shown = [f](bool on) { f->show(on); };
        auto settle = [f] { f->settle(); };
        add(loops, {"step_convert", floor_shown,
                    [f, picture] {
                        // The full-screen copy into the back buffer, as floor_frame copies.
                        std::memcpy(g_main_window.back_buffer.pixels, picture, kPixels * 2);
                        convert_and_put(*f, g_main_window.back_buffer.pixels);
                        return true;
                    },
                    settle});
        add(loops, {"step_headline", floor_shown,
                    [f, picture] {
                        std::memcpy(g_main_window.back_buffer.pixels, picture, kPixels * 2);
                        draw_large_line();
                        convert_and_put(*f, g_main_window.back_buffer.pixels);
                        return true;
                    },
                    settle});
        add(loops, {"step_draw", floor_shown,
                    [f] {
                        draw_title_frame();
                        convert_and_put(*f, g_main_window.back_buffer.pixels);
                        return true;
                    },
                    settle});
    }
    // The main window's own presenter and the full-frame path, one after the other, without and
    // with the messages handed out.
    add(loops, {"step_present",
                {},
                [be] {
                    be->set_present_thread(Use::off);
                    draw_title_frame();
                    const BackBuffer& bb = g_main_window.back_buffer;
                    be->present(g_main_window_handle, bb.pixels, bb.width, bb.height);
                    return true;
                },
                [be] { be->finish_present(); }});
    add(loops, {"step_full_frame",
                {},
                [be] {
                    be->set_present_thread(Use::off);
                    draw_title_frame();
                    return present_full_frame(0) == 0;
                },
                [] { end_full_frames(); }});
    add(loops, {"ours_sequential",
                {},
                [be] {
                    be->set_present_thread(Use::off);
                    draw_title_frame();
                    return present_full_frame(1) == 0;
                },
                [] { end_full_frames(); }});
    add(loops, {"ours_thread",
                {},
                [be] {
                    be->set_present_thread(Use::on);
                    draw_title_frame();
                    return present_full_frame(1) == 0;
                },
                [] { end_full_frames(); }});
    // The chooser as the default runs it where the processors suffice, here whatever the
    // default is: with the system's counters (ours_chosen), and on timing alone, the machine
    // taken as free (ours_trials). Each keeps its own chooser from slice to slice.
    struct Chosen {
        const char* name;
        host::PresentChooser chooser;
    };
    Chosen chosen[] = {
        {"ours_chosen", host::PresentChooser(host::free_processors_from(
                            host::cpu_times, std::max(1, SDL_GetCPUCount())))},
        {"ours_trials", host::PresentChooser()},
        {"ours", be->present_chooser()},  // the default's own, when it chooses
    };
    auto keep_chooser = [be](Chosen* p) {
        return [be, p](bool on) {
            if (on) {
                be->use_present_chooser(p->chooser);
            } else {
                be->finish_present();
                p->chooser = be->present_chooser();
            }
        };
    };
    auto frame_as = [be](Use use) {
        return [be, use] {
            be->set_present_thread(use);
            draw_title_frame();
            return present_full_frame(1) == 0;
        };
    };
    add(loops, {"ours_chosen", keep_chooser(&chosen[0]), frame_as(Use::chosen),
                [] { end_full_frames(); }});
    add(loops, {"ours_trials", keep_chooser(&chosen[1]), frame_as(Use::chosen),
                [] { end_full_frames(); }});
    // The program as it runs, with the thread as TESKARN_PRESENT_THREADS sets it.
    std::function<void(bool)> keep_default;
    if (by_default == Use::chosen) keep_default = keep_chooser(&chosen[2]);
    add(loops, {"ours", keep_default, frame_as(by_default), [] { end_full_frames(); }});

    const double slice_seconds = bench::slice_seconds_from_environment(kDefaultSliceSeconds);
    for (auto _ : state) bench::run_rounds(loops, rounds(), slice_seconds);
    be->set_present_thread(by_default);

    auto figure = [&loops](const char* name) {
        const Loop* l = bench::find_loop(loops, name);
        return l != nullptr ? l->per_6000ms() : 0.0;
    };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    const bench::Loop* floor_loop = bench::find_loop(loops, "floor_frame");
    const double floor_f = figure("floor_frame");
    std::printf("\n%-22s %12s %s   (video driver %s, %d rounds of %.0f ms slices, %d busy)\n",
                "loop", "frames/6000ms",
                floor_loop != nullptr
                    ? "  per floor_frame: all, by round (quartiles); thread's us a frame, per "
                      "floor_frame's"
                    : "",
                be->video_driver().c_str(), rounds(), slice_seconds * 1000, g_busy);
    double floor = 0, naive = 0;
    std::string floor_name, naive_name;
    for (const Loop& l : loops) {
        const double f = l.per_6000ms();
        if (floor_loop != nullptr) {
            const bench::RoundRatio r = bench::round_ratio(l, *floor_loop);
            std::printf("%-22s %12.0f %8.2f %8.2f (%.2f-%.2f) %8.1f %6.2f\n", l.name.c_str(), f,
                        ratio(f, floor_f), r.median, r.low, r.high, l.thread_us_per_frame(),
                        ratio(l.thread_us_per_frame(), floor_loop->thread_us_per_frame()));
        } else {
            std::printf("%-22s %12.0f\n", l.name.c_str(), f);
        }
        state.counters[l.name] = f;
        const bool renderer_floor = l.name.rfind("floor_", 0) == 0 && l.name != "floor_frame" &&
                                    l.name != "floor_surface" && l.name.rfind("floor_shm", 0) != 0;
        if (renderer_floor && f > floor) {
            floor = f;
            floor_name = l.name;
        }
        if (l.name.rfind("naive_", 0) == 0 && f > naive) {
            naive = f;
            naive_name = l.name;
        }
    }
    const double ours = figure("ours"), sequential = figure("ours_sequential"),
                 thread = figure("ours_thread"), floor_surface = figure("floor_surface");
    const char* thread_use = by_default == Use::chosen ? " + present thread where faster"
                             : by_default == Use::on   ? " + present thread"
                                                       : "";
    if (floor_loop != nullptr) {
        auto by_round = [&](const char* name) {
            const bench::Loop* l = bench::find_loop(loops, name);
            return l != nullptr ? bench::round_ratio(*l, *floor_loop).median : 0.0;
        };
        std::printf(
            "floor_frame (%s) %.0f; by round, ours (%s%s) / floor_frame = %.2f (goal >= 0.95); "
            "ours_sequential %.2f, ours_thread %.2f (%d busy)\n",
            bench::floor_flags(), floor_f, ours_presenter.c_str(), thread_use, by_round("ours"),
            by_round("ours_sequential"), by_round("ours_thread"), g_busy);
        state.counters["ours_per_floor_frame"] = by_round("ours");
        state.counters["sequential_per_floor_frame"] = by_round("ours_sequential");
        state.counters["thread_per_floor_frame"] = by_round("ours_thread");
    }
    std::printf(
        "ours / best renderer floor (%s) = %.2f, / naive (%s) = %.2f, / floor_surface = "
        "%.2f; ours_sequential / floor_surface = %.2f, ours_thread = %.2f\n",
        floor_name.c_str(), ratio(ours, floor), naive_name.c_str(), ratio(ours, naive),
        ratio(ours, floor_surface), ratio(sequential, floor_surface), ratio(thread, floor_surface));
    for (const Chosen& c : chosen) {
        if (bench::find_loop(loops, c.name) == nullptr) continue;
        if (std::strcmp(c.name, "ours") == 0 && by_default != Use::chosen) continue;
        const double on_thread = static_cast<double>(c.chooser.frames(host::PresentPath::thread));
        const double all = on_thread + c.chooser.frames(host::PresentPath::sequential);
        std::printf("%s: %.0f %% of the frames on the present thread%s\n", c.name,
                    all > 0 ? 100 * on_thread / all : 0,
                    c.chooser.machine_busy() ? "; the machine busy at the last asking" : "");
    }
    std::printf("\n");
    std::fflush(stdout);
    state.counters["ours_per_floor"] = ratio(ours, floor);
    state.counters["ours_per_naive"] = ratio(ours, naive);
    state.counters["ours_per_floor_surface"] = ratio(ours, floor_surface);
}

// Times `ours` and `reference` alternately on this thread's CPU clock; returns ours / reference.
template <class Ours, class Reference>
double time_pair(int iterations, Ours ours, Reference reference, double* ours_us,
                 double* reference_us) {
    double ours_s = 0, reference_s = 0;
    for (int i = 0; i < iterations; ++i) {
        const double t0 = bench::thread_seconds();
        ours();
        benchmark::ClobberMemory();
        const double t1 = bench::thread_seconds();
        reference();
        benchmark::ClobberMemory();
        const double t2 = bench::thread_seconds();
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
    MeasuredScene scene(backend);
    const SceneFailure failure = scene.start(TESKARN_BINARY_DIR "/");
    if (failure != SceneFailure::none) {
        state.SkipWithError(describe(failure));
        return;
    }
    std::vector<std::uint8_t> a(kBackBufferBytes * 2, 1), b(kBackBufferBytes * 2, 2);
    const std::vector<std::uint16_t> frame16 = bench::test_frame();
    std::vector<std::uint32_t> out(kPixels);
    std::vector<std::uint16_t> buffer(kPixels);
    constexpr int kIterations = 400;
    double draw = 0, convert = 0, floor_work = 0;
    double draw_us = 0, memcpy960_us = 0, convert_us = 0, memcpy1920_us = 0, headline_us = 0,
           floor_us = 0, unused = 0;
    for (auto _ : state) {
        // Whole cycles of the cross-fade (18 frames), so every step is counted as often as it runs.
        draw = time_pair(
            kIterations / 18 * 18, [] { draw_title_frame(); },
            [&] { std::memcpy(b.data(), a.data(), kBackBufferBytes); }, &draw_us, &memcpy960_us);
        time_pair(
            kIterations, [] { draw_large_line(); }, [] {}, &headline_us, &unused);
        convert = time_pair(
            kIterations,
            [&] {
                host::convert_rgb555_image(frame16.data(), kWidth, kWidth, kHeight, out.data(),
                                           kWidth * 4, host::Rgb32Order::argb8888);
            },
            [&] { std::memcpy(b.data(), a.data(), kPixels * 4); }, &convert_us, &memcpy1920_us);
        floor_work = time_pair(
            kIterations,
            [&] {
                bench::floor_pixel_work(frame16.data(), buffer.data(), out.data(), kWidth * 4,
                                        bench::FloorOrder::red_high);
            },
            [&] { std::memcpy(b.data(), a.data(), kPixels * 4); }, &floor_us, &unused);
    }
    state.counters["draw_per_memcpy960k"] = draw;  // target <= 1.3
    state.counters["draw_us"] = draw_us;
    state.counters["headline_us"] = headline_us;
    state.counters["memcpy960k_us"] = memcpy960_us;
    state.counters["convert_per_memcpy1920k"] = convert;  // target <= 2
    state.counters["convert_us"] = convert_us;
    state.counters["memcpy1920k_us"] = memcpy1920_us;
    state.counters["floor_work_us"] = floor_us;  // the floor's copy and widening together
    state.counters["floor_work_per_memcpy1920k"] = floor_work;
}

// Times the program's hand-out of messages between frames (drain_messages, nothing waiting) on
// the main window of the X server in DISPLAY against memcpy of the back buffer's bytes,
// alternately on one thread's CPU clock: the part of the frame that ours_sequential adds to
// step_full_frame.
void BM_MessagePump(benchmark::State& state) {
    unsetenv("SDL_VIDEODRIVER");
    host::SdlBackend backend;
    if (!backend.ok() || backend.video_driver() != "x11") {
        state.SkipWithError(backend.ok() ? "not on an X server" : backend.error().c_str());
        return;
    }
    MeasuredScene scene(backend);
    const SceneFailure failure = scene.start(TESKARN_BINARY_DIR "/");
    if (failure != SceneFailure::none) {
        state.SkipWithError(describe(failure));
        return;
    }
    std::vector<std::uint8_t> a(kBackBufferBytes, 1), b(kBackBufferBytes, 2);
    constexpr int kIterations = 20000;
    double drain = 0, drain_us = 0, memcpy_us = 0;
    bool quit = false;
    for (auto _ : state) {
        drain = time_pair(
            kIterations, [&quit] { quit = drain_messages() != 0 || quit; },
            [&] { std::memcpy(b.data(), a.data(), kBackBufferBytes); }, &drain_us, &memcpy_us);
    }
    if (quit) state.SkipWithError("the window was closed");
    state.counters["drain_us"] = drain_us;
    state.counters["memcpy960k_us"] = memcpy_us;
    state.counters["drain_per_memcpy960k"] = drain;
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
        benchmark::RegisterBenchmark("BM_MessagePump/x11", BM_MessagePump)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Limit/x11", BM_Limit, nullptr)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
