// Presentation costs, each against a reference timed on the same data in the same run:
// our RGB555 -> 32-bit converter against a plain copy of the bytes it writes and against SDL's
// own conversion, and our whole present against the bare upload-and-present loop.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"
#include "support/bench_support.h"

namespace {

using bench::kHeight;
using bench::kPixels;
using bench::kWidth;
using bench::test_frame;
using bench::thread_seconds;

// Times `ours` and `reference` alternately on every iteration and reports their ratio.
template <typename Ours, typename Reference>
void run_pair(benchmark::State& state, const char* counter, Ours ours, Reference reference) {
    // The two sides share each iteration, so a change in machine load during the run falls on both
    // alike instead of on whichever ran later.
    double ours_s = 0, reference_s = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        ours();
        // ClobberMemory after each call stops the compiler from moving one side's writes past the
        // next timestamp, so each interval holds only its own side's work.
        benchmark::ClobberMemory();
        const double t1 = thread_seconds();
        reference();
        benchmark::ClobberMemory();
        const double t2 = thread_seconds();
        ours_s += t1 - t0;
        reference_s += t2 - t1;
    }
    // Above 1 means ours is slower: 3 ms ours over 2 ms reference gives 1.5. A reference that took
    // no measurable time reports 0 rather than dividing by zero.
    state.counters[counter] = reference_s > 0 ? ours_s / reference_s : 0;
    // Per-iteration averages in microseconds, so the absolute costs can be read next to the ratio.
    state.counters["ours_us"] = ours_s * 1e6 / static_cast<double>(state.iterations());
    state.counters["reference_us"] = reference_s * 1e6 / static_cast<double>(state.iterations());
}

void BM_ConvertAgainstMemcpy(benchmark::State& state) {
    const std::vector<std::uint16_t> frame = test_frame();
    // A constant fill the size of the converted output: the reference writes the same kPixels * 4
    // bytes the converter writes, with no conversion work.
    const std::vector<std::uint32_t> copy_source(kPixels, 0x12345678);
    std::vector<std::uint32_t> out(kPixels);
    run_pair(
        state, "ours_per_memcpy",
        [&] {
            host::convert_rgb555_image(frame.data(), kWidth, kWidth, kHeight, out.data(),
                                       kWidth * 4, host::Rgb32Order::argb8888);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            // Both sides write the same out buffer, so they meet the same destination memory.
            std::memcpy(out.data(), copy_source.data(), kPixels * 4);
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_ConvertAgainstMemcpy)->Unit(benchmark::kMicrosecond);

void BM_ConvertAgainstSdlConvertPixels(benchmark::State& state) {
    const std::vector<std::uint16_t> frame = test_frame();
    std::vector<std::uint32_t> out(kPixels);
    // Results are ORed over all iterations, so one nonzero return from SDL_ConvertPixels leaves
    // this nonzero; the failure is reported once, after timing ends.
    int sdl_result = 0;
    run_pair(
        state, "ours_per_sdl",
        [&] {
            host::convert_rgb555_image(frame.data(), kWidth, kWidth, kHeight, out.data(),
                                       kWidth * 4, host::Rgb32Order::argb8888);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            sdl_result |=
                SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB555, frame.data(), kWidth * 2,
                                  SDL_PIXELFORMAT_ARGB8888, out.data(), kWidth * 4);
            benchmark::DoNotOptimize(out.data());
        });
    if (sdl_result != 0) state.SkipWithError(SDL_GetError());
}
BENCHMARK(BM_ConvertAgainstSdlConvertPixels)->Unit(benchmark::kMicrosecond);

// The whole present on SDL's offscreen driver (software renderer) against the bare loop of
// locking a texture, copying an already converted frame in and presenting it.
void BM_PresentAgainstBareUpload(benchmark::State& state) {
    // The offscreen driver is filled in only when the variable is unset, so a driver chosen in the
    // environment still wins; it is set before the backend is constructed.
    if (getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::SdlBackend backend;
    if (!backend.ok()) {
        state.SkipWithError(backend.error().c_str());
        return;
    }
    // The backend keys windows by the program's handle only; no window record is needed here.
    static int key_storage;
    // The address of a static int gives a distinct handle value that stays the same for the whole
    // program.
    auto* hwnd = reinterpret_cast<host::HWND>(&key_storage);
    if (!backend.create_native_window(hwnd, "present", 0, 0, kWidth, kHeight, host::WS_POPUP, 0)) {
        state.SkipWithError("no window");
        return;
    }
    // The bare reference gets its own hidden window, renderer and streaming texture in ARGB8888,
    // the same order the converter is asked for.
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                               : nullptr;
    // A null texture also covers a failed window or renderer, because each step is skipped once an
    // earlier one returned null; the cleanup below still destroys whatever was created.
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        const std::vector<std::uint16_t> frame = test_frame();
        std::vector<std::uint32_t> converted(kPixels);
        // Converted once, outside timing, so the reference's timed work holds no pixel conversion.
        host::convert_rgb555_row(frame.data(), converted.data(), kPixels,
                                 host::Rgb32Order::argb8888);
        run_pair(
            state, "ours_per_bare", [&] { backend.present(hwnd, frame.data(), kWidth, kHeight); },
            [&] {
                void* pixels = nullptr;
                int pitch = 0;
                // Rows are copied one at a time because the locked pitch may be wider than kWidth
                // * 4 bytes; a failed lock skips the copy but still presents.
                if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
                    for (int y = 0; y < kHeight; ++y) {
                        std::memcpy(static_cast<char*>(pixels) + std::size_t(pitch) * y,
                                    converted.data() + std::size_t(kWidth) * y, kWidth * 4);
                    }
                    SDL_UnlockTexture(texture);
                }
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            });
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // The backend's window is released after the bare SDL objects; the backend itself goes at
    // scope exit.
    backend.destroy_native_window(hwnd);
}
BENCHMARK(BM_PresentAgainstBareUpload)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
