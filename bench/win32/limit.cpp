// bench-limit.exe: the Windows edition's measured frame against the limit of its way to the
// window, side by side in one run:
//   floor_frame      the floor we hold the frame to: the plainest loop that does the frame's own
//                    pixel work (support/floor_frame.h) into a 32-bit DIB, put on a window of its
//                    own with SetDIBitsToDevice (one device context held), the window's messages
//                    drained as any loop that presents must; one thread, built with the best
//                    flags the compiler has for this machine;
//   floor            a bare loop that puts a ready 800 x 600 RGB555 frame the same way, the
//                    system converting;
//   floor_32         the same loop with a ready 32-bit frame: the limit of any GDI program;
//   getdc_32         floor_32 fetching a device context from the shared cache for each frame;
//   own_dc_32        the same on a window whose class keeps a context of its own (CS_OWNDC);
//   section_32       our converter writing straight into a DIB section, put with BitBlt from a
//                    memory device context;
//   step_            the way from floor_frame to the program's frame, one step a loop:
//     step_convert   floor_frame with the picture copied into the back buffer and our converter
//                    in place of the floor's widening,
//     step_headline  step_convert with the headline drawn over the copied picture,
//     step_draw      the program's draw_title_frame (the dissolve step, the full-screen copy,
//                    the headline), then converted and put as step_convert;
//   ours_sequential  the program's own frame, draw_title_frame + present_full_frame, on the real
//                    main window, converted and put on the window on the drawing thread;
//   ours_thread      the same, converted by a second thread while the next frame is drawn;
//   ours             the same, as TESKARN_PRESENT_THREADS sets it.
// Each figure is frames per 6000 ms (support/bench_support.h: slices taken in turn, round after
// round; TESKARN_LIMIT_ROUNDS rounds, TESKARN_LIMIT_LOOPS the loops). Google Benchmark is not
// part of the cross-build, hence a plain program. It fails when a loop measured no frame or the
// program's frames did not all reach its window.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_services.h"
#include "bare_loop.h"
#include "core/main_window_handle.h"
#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/system_info.h"
#include "host/win32/win32_backend.h"
#include "program/measured_scene.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "screens/title_scene.h"
#include "support/bench_support.h"
#include "support/floor_frame.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"

namespace {

using bench::kHeight;
using bench::kPixels;
using bench::kWidth;
using bench::Loop;

constexpr double kDefaultSliceSeconds = 0.1;
constexpr int kDefaultRounds = 10;

int fail(const char* what) {
    std::fprintf(stderr, "bench-limit: %s\n", what);
    return 1;
}

void add(std::vector<Loop>& loops, Loop loop) {
    if (bench::loop_wanted(loop.name)) loops.push_back(std::move(loop));
}

}  // namespace

int main() {
    host::Win32Backend backend;
    if (!backend.ok()) return fail(backend.error().c_str());
    MeasuredScene scene(backend);
    const SceneFailure failure = scene.start(host::executable_path().c_str());
    if (failure != SceneFailure::none) return fail(describe(failure));
    const int rounds = bench::rounds_from_environment(kDefaultRounds);
    const double slice_seconds = bench::slice_seconds_from_environment(kDefaultSliceSeconds);

    const std::vector<std::uint16_t> frame16 = bench::test_frame();
    const host::POINT origin = backend.client_origin(g_main_window_handle);
    BareLoop bare(origin.x, origin.y, kWidth, kHeight);
    BareLoop bare_own_dc(origin.x, origin.y, kWidth, kHeight, true);
    if (!bare.ok() || !bare_own_dc.ok()) return fail("cannot create the bare loops' windows");

    std::vector<std::uint32_t> frame32(kPixels);
    host::convert_rgb555_image(frame16.data(), kWidth, kWidth, kHeight, frame32.data(), kWidth * 4,
                               host::Rgb32Order::argb8888);
    std::vector<std::uint32_t> converted(kPixels);
    const auto shown = [](BareLoop& b) { return [&b](bool on) { b.show(on); }; };
    // Our converter from the back buffer into a block, then the bare put: the steps' way out.
    const auto convert_and_put = [&] {
        host::convert_rgb555_image(g_main_window.back_buffer.pixels, kWidth, kWidth, kHeight,
                                   converted.data(), kWidth * 4, host::Rgb32Order::argb8888);
        bare.frame(converted.data());
    };
    std::vector<Loop> loops;
    add(loops, {"floor_frame",
                shown(bare),
                [&] {
                    bare.frame_floor(frame16.data());
                    return true;
                },
                {}});
    add(loops, {"floor",
                shown(bare),
                [&] {
                    bare.frame(frame16.data());
                    return true;
                },
                {}});
    add(loops, {"floor_32",
                shown(bare),
                [&] {
                    bare.frame(frame32.data());
                    return true;
                },
                {}});
    add(loops, {"getdc_32",
                shown(bare),
                [&] {
                    bare.frame_fetching_dc(frame32.data());
                    return true;
                },
                {}});
    add(loops, {"own_dc_32",
                shown(bare_own_dc),
                [&] {
                    bare_own_dc.frame_fetching_dc(frame32.data());
                    return true;
                },
                {}});
    add(loops, {"section_32",
                shown(bare),
                [&] {
                    bare.frame_through_section(frame16.data());
                    return true;
                },
                {}});
    add(loops, {"step_convert",
                shown(bare),
                [&] {
                    std::memcpy(g_main_window.back_buffer.pixels, frame16.data(), kPixels * 2);
                    convert_and_put();
                    return true;
                },
                {}});
    add(loops, {"step_headline",
                shown(bare),
                [&] {
                    std::memcpy(g_main_window.back_buffer.pixels, frame16.data(), kPixels * 2);
                    draw_large_line();
                    convert_and_put();
                    return true;
                },
                {}});
    add(loops, {"step_draw",
                shown(bare),
                [&] {
                    draw_title_frame();
                    convert_and_put();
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
    add(loops, {"ours_sequential", {}, ours(false), end});
    add(loops, {"ours_thread", {}, ours(true), end});
    add(loops, {"ours", {}, ours(thread_by_default), end});

    const std::uint32_t put_before = backend.presenter().frames_put();
    if (!bench::run_rounds(loops, rounds, slice_seconds)) return fail("the window was closed");
    be->set_present_thread(thread_by_default);
    end_full_frames();

    // A figure counts only frames that reached a window: each loop must have measured some, and
    // the program's own loops (kWarmFrames a slice besides those measured) put each of theirs;
    // repaints may add more.
    long ours_frames = 0;
    for (const Loop& l : loops) {
        if (l.frames <= 0) return fail(("no frame measured in " + l.name).c_str());
        if (l.name.starts_with("ours")) ours_frames += l.frames + long(bench::kWarmFrames) * rounds;
    }
    if (long(backend.presenter().frames_put() - put_before) < ours_frames)
        return fail("the program's frames did not all reach its window");

    auto figure = [&loops](const char* name) {
        const Loop* l = bench::find_loop(loops, name);
        return l != nullptr ? l->per_6000ms() : 0.0;
    };
    const bench::Loop* floor_loop = bench::find_loop(loops, "floor_frame");
    const double floor_frame = figure("floor_frame");
    const double floor_32 = figure("floor_32");
    std::printf("%-18s %14s %10s %s   (%d rounds of %.0f ms slices)\n", "loop", "frames/6000ms",
                "per fl_32",
                floor_loop != nullptr ? "  per floor_frame: all, by round (quartiles)" : "", rounds,
                slice_seconds * 1000);
    for (const Loop& l : loops) {
        const double f = l.per_6000ms();
        std::printf("%-18s %14.0f %10.2f", l.name.c_str(), f, floor_32 > 0 ? f / floor_32 : 0);
        if (floor_loop != nullptr) {
            const bench::RoundRatio r = bench::round_ratio(l, *floor_loop);
            std::printf(" %8.2f %8.2f (%.2f-%.2f)", f / floor_frame, r.median, r.low, r.high);
        }
        std::printf("\n");
    }
    if (floor_loop != nullptr) {
        auto by_round = [&](const char* name) {
            const Loop* l = bench::find_loop(loops, name);
            return l != nullptr ? bench::round_ratio(*l, *floor_loop).median : 0.0;
        };
        std::printf(
            "floor_frame (%s) %.0f; by round, ours (%s) / floor_frame = %.2f (goal >= 0.95); "
            "ours_sequential %.2f, ours_thread %.2f\n",
            bench::floor_flags(), floor_frame,
            thread_by_default ? "present thread" : "one after the other", by_round("ours"),
            by_round("ours_sequential"), by_round("ours_thread"));
    }
    return 0;
}
