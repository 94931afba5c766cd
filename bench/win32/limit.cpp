// bench-limit.exe: the Windows edition's measured frame against the limit of its way to the
// window, side by side in one run:
//   floor            a bare loop that puts a ready 800 x 600 RGB555 frame on a window of its own
//                    with SetDIBitsToDevice (one device context held) and drains the window's
//                    messages, as any loop that presents must;
//   floor_32         the same loop with a ready 32-bit frame: the limit of any GDI program, and
//                    what the program's frame is measured against;
//   getdc_32         floor_32 fetching a device context from the shared cache for each frame;
//   own_dc_32        the same on a window whose class keeps a context of its own (CS_OWNDC);
//   draw_32          floor_32 with the program's title frame drawn into the back buffer first:
//                    the drawing's share of the frame;
//   section_32       our converter writing straight into a DIB section, put with BitBlt from a
//                    memory device context;
//   convert_32       our converter writing into a block of its own, then put as floor_32;
//   ours_sequential  the program's own frame, draw_title_frame + present_full_frame, on the real
//                    main window, converted and put on the window on the drawing thread;
//   ours_thread      the same, converted by a second thread while the next frame is drawn;
//   ours             the same, as TESKARN_PRESENT_THREADS sets it.
// Each figure is frames per 6000 ms. The loops take turns in short slices, round after round, so
// that the load of a shared machine falls on all of them alike; a figure is its frames over its
// slices' wall time, scaled to 6000 ms. Google Benchmark is not part of the cross-build, hence a
// plain program; TESKARN_LIMIT_ROUNDS sets the rounds (10). It fails when a loop measured no
// frame or the program's frames did not all reach its window.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_services.h"
#include "bare_loop.h"
#include "core/main_window_handle.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/paths.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/system_info.h"
#include "host/win32/win32_backend.h"
#include "program/entry.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "screens/title_scene.h"
#include "window/cwind_main.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kSliceSeconds = 0.1;
constexpr int kDefaultRounds = 10;

using Clock = std::chrono::steady_clock;

int rounds() {
    const char* v = std::getenv("TESKARN_LIMIT_ROUNDS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : kDefaultRounds;
}

std::vector<std::uint16_t> test_frame() {
    std::vector<std::uint16_t> frame(std::size_t(kWidth) * kHeight);
    std::uint32_t seed = 12345;
    for (auto& p : frame) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint16_t>((seed >> 16) & 0x7FFF);
    }
    return frame;
}

struct Loop {
    std::string name;
    std::function<void(bool)> show;  // brought forward (true) or put away (false), may be empty
    std::function<bool()> frame;     // false: stop (the window was closed)
    std::function<void()> finish;    // at the end of a slice: the last frame onto the window
    double seconds = 0;
    long frames = 0;
    double per_6000ms() const { return seconds > 0 ? frames * 6.0 / seconds : 0; }
};

bool run_rounds(std::vector<Loop>& loops, int round_count) {
    for (int r = 0; r < round_count; ++r) {
        for (Loop& l : loops) {
            if (l.show) l.show(true);
            for (int warm = 0; warm < 3; ++warm) l.frame();
            const Clock::time_point start = Clock::now();
            const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(kSliceSeconds));
            long n = 0;
            Clock::time_point now = start;
            while (now < end) {
                if (!l.frame()) return false;
                ++n;
                now = Clock::now();
            }
            if (l.finish) {
                l.finish();
                now = Clock::now();
            }
            l.seconds += std::chrono::duration<double>(now - start).count();
            l.frames += n;
            if (l.show) l.show(false);
        }
    }
    return true;
}

std::string executable_folder() {
    const std::string path = host::executable_path();
    std::size_t cut = path.size();
    while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
    return path.substr(0, cut);
}

// Tears the window and host state down before the backend they point at goes.
struct ProgramState {
    ~ProgramState() {
        g_main_window.reset();
        g_main_window_handle = nullptr;
        host::reset();
        host::set_backend(nullptr);
    }
};

int fail(const char* what) {
    std::fprintf(stderr, "bench-limit: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    host::Win32Backend backend;
    if (!backend.ok()) return fail(backend.error().c_str());
    host::set_backend(&backend);
    ProgramState state;
    const std::string archive = executable_folder() + "data.le7";
    set_program_folder(archive.c_str());
    if (prepare_back_buffer() == -1) return fail("out of memory for the back buffer");
    if (load_startup_assets() == -1 || load_title_assets() == -1)
        return fail("cannot load data.le7 from the program's folder");
    build_brightness_tables();
    if (start_title_animation() == -1) return fail("out of memory for the title pictures");
    static host::WNDCLASSEX window_class;
    window_class = main_window_class();
    if (open_main_window(window_class, window_title()) == -1)
        return fail("cannot create the window");
    if (drain_messages() == -1) return fail("the window was closed");

    const std::vector<std::uint16_t> frame16 = test_frame();
    const host::POINT origin = backend.client_origin(g_main_window_handle);
    BareLoop bare(origin.x, origin.y, kWidth, kHeight);
    BareLoop bare_own_dc(origin.x, origin.y, kWidth, kHeight, true);
    if (!bare.ok() || !bare_own_dc.ok()) return fail("cannot create the bare loops' windows");

    std::vector<std::uint32_t> frame32(frame16.size());
    host::convert_rgb555_image(frame16.data(), kWidth, kWidth, kHeight, frame32.data(), kWidth * 4,
                               host::Rgb32Order::argb8888);
    std::vector<std::uint32_t> converted(frame16.size());
    const auto shown = [](BareLoop& b) { return [&b](bool on) { b.show(on); }; };
    std::vector<Loop> loops;
    loops.push_back({"floor",
                     [&bare](bool on) { bare.show(on); },
                     [&] {
                         bare.frame(frame16.data());
                         return true;
                     },
                     {}});
    loops.push_back({"floor_32",
                     [&bare](bool on) { bare.show(on); },
                     [&] {
                         bare.frame(frame32.data());
                         return true;
                     },
                     {}});
    loops.push_back({"getdc_32",
                     shown(bare),
                     [&] {
                         bare.frame_fetching_dc(frame32.data());
                         return true;
                     },
                     {}});
    loops.push_back({"own_dc_32",
                     shown(bare_own_dc),
                     [&] {
                         bare_own_dc.frame_fetching_dc(frame32.data());
                         return true;
                     },
                     {}});
    loops.push_back({"draw_32",
                     shown(bare),
                     [&] {
                         draw_title_frame();
                         bare.frame(frame32.data());
                         return true;
                     },
                     {}});
    loops.push_back({"section_32",
                     shown(bare),
                     [&] {
                         bare.frame_through_section(frame16.data());
                         return true;
                     },
                     {}});
    loops.push_back({"convert_32",
                     [&bare](bool on) { bare.show(on); },
                     [&] {
                         host::convert_rgb555_image(frame16.data(), kWidth, kWidth, kHeight,
                                                    converted.data(), kWidth * 4,
                                                    host::Rgb32Order::argb8888);
                         bare.frame(converted.data());
                         return true;
                     },
                     {}});
    const bool thread_by_default = backend.presents_in_background();
    host::Win32Backend* be = &backend;
    auto ours = [be](bool thread) {
        return [be, thread] {
            be->set_present_thread(thread);
            draw_title_frame();
            return present_full_frame(1) == 0;
        };
    };
    auto end = [] { end_full_frames(); };
    loops.push_back({"ours_sequential", {}, ours(false), end});
    loops.push_back({"ours_thread", {}, ours(true), end});
    loops.push_back({"ours", {}, ours(thread_by_default), end});

    if (!run_rounds(loops, rounds())) return fail("the window was closed");
    be->set_present_thread(thread_by_default);
    end_full_frames();

    // A figure counts only frames that reached a window: each loop must have measured some, and
    // the program's own loops (three warm-up frames a slice besides those measured) put each of
    // theirs; repaints may add more.
    long ours_frames = 0;
    for (const Loop& l : loops) {
        if (l.frames <= 0) return fail(("no frame measured in " + l.name).c_str());
        if (l.name.starts_with("ours")) ours_frames += l.frames + 3L * rounds();
    }
    if (long(backend.presenter().frames_put()) < ours_frames)
        return fail("the program's frames did not all reach its window");

    std::printf("%-18s %14s %10s %10s   (%d rounds of %.0f ms slices)\n", "loop", "frames/6000ms",
                "per floor", "per fl_32", rounds(), kSliceSeconds * 1000);
    const double floor = loops[0].per_6000ms();
    const double floor_32 = loops[1].per_6000ms();
    for (const Loop& l : loops) {
        const double f = l.per_6000ms();
        std::printf("%-18s %14.0f %10.2f %10.2f\n", l.name.c_str(), f, floor > 0 ? f / floor : 0,
                    floor_32 > 0 ? f / floor_32 : 0);
    }
    std::printf("ours: %s; target: ours at or above 0.9 x floor_32\n",
                thread_by_default ? "present thread" : "one after the other");
    return 0;
}
