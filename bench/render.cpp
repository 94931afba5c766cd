// Speed of the per-frame drawing routines, each against a reference on the same data timed in
// the same run; the counter "ratio" is routine time / reference time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "core/owned_buffer.h"
#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/dissolve.h"
#include "render/pixel_math.h"
#include "render/raw_image.h"
#include "render/rect_ops.h"
#include "render/v12_encode.h"
#include "support/bench_support.h"

namespace {

using bench::thread_seconds;

// The drawing code's own screen dimensions, used here instead of bench::kWidth and bench::kHeight.
constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

std::vector<std::uint16_t> random_picture(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint16_t> p(kPixels);
    // Masking with 0x7FFF keeps each value within 15 bits with the top bit clear; a fixed seed
    // makes each picture the same in every run.
    for (auto& v : p) v = static_cast<std::uint16_t>(rng() & 0x7FFF);
    return p;
}

Surface surface_over(std::vector<std::uint16_t>& p) {
    // The surface holds the vector's data pointer, so the vector must outlive it and must not be
    // resized.
    return Surface{p.data(), 0, 0, kW, kH, kW * 2};
}

// Times routine and reference alternately; reports the routine's time and the ratio.
template <class Routine, class Reference, class Prepare>
void compare(benchmark::State& state, Routine routine, Reference reference, Prepare prepare) {
    double routine_s = 0, reference_s = 0;
    std::int64_t i = 0;
    for (auto _ : state) {
        // prepare runs before each side and outside the timed interval, so both sides start from
        // the same state.
        prepare(i);
        const double t0 = thread_seconds();
        routine(i);
        const double t1 = thread_seconds();
        prepare(i);
        const double t2 = thread_seconds();
        reference(i);
        const double t3 = thread_seconds();
        const double r = t1 - t0;
        routine_s += r;
        reference_s += t3 - t2;
        // Only the routine's interval is reported as the iteration time; the benchmarks are
        // registered with UseManualTime so that the reference and the preparation stay out of the
        // reported time.
        state.SetIterationTime(r);
        // i is passed to every callback so a routine can vary its input from one iteration to the
        // next, as BM_DissolveStep does.
        ++i;
    }
    // Routine time over reference time, 0 when the reference measured no time.
    state.counters["ratio"] = reference_s > 0 ? routine_s / reference_s : 0;
    state.counters["reference_us"] =
        reference_s * 1e6 / static_cast<double>(std::max<std::int64_t>(i, 1));
}

template <class Routine, class Reference>
void compare(benchmark::State& state, Routine routine, Reference reference) {
    // For tests with nothing to reset between calls.
    compare(state, routine, reference, [](std::int64_t) {});
}

void BM_DissolveStep(benchmark::State& state) {
    auto a = random_picture(1), b = random_picture(2), c = random_picture(3);
    const Surface source = surface_over(a), target = surface_over(b);
    compare(
        state, [&](std::int64_t i) { dissolve_step(static_cast<int>(i % 9), source, target); },
        [&](std::int64_t) {
            // The reference is one full-screen copy of 16-bit pixels into the scratch picture c.
            std::memcpy(c.data(), a.data(), kPixels * 2);
            benchmark::ClobberMemory();
        });
}

void BM_CopyRawImageToSurface(benchmark::State& state) {
    RawImage image;
    // Returning the void SkipWithError call ends the benchmark before any iteration when the
    // allocation fails.
    if (allocate_raw_image(image, kW, kH) != 0) return state.SkipWithError("out of memory");
    auto src = random_picture(4), dst = random_picture(5), ref = random_picture(6);
    // Filled once; the timed routine only reads the image.
    std::memcpy(image.pixels, src.data(), kPixels * 2);
    const Surface target = surface_over(dst);
    compare(
        state,
        [&](std::int64_t) {
            copy_raw_image_to_surface(image, target);
            benchmark::ClobberMemory();
        },
        [&](std::int64_t) {
            std::memcpy(ref.data(), image.pixels, kPixels * 2);
            benchmark::ClobberMemory();
        });
}

void BM_MapBackBuffer(benchmark::State& state) {
    // The tables are built before brightness_table is asked for one.
    build_brightness_tables();
    const auto picture = random_picture(7);
    auto back = picture, ref = random_picture(8);
    // map_back_buffer works on the global back-buffer surface, so it is pointed at the local
    // picture here and restored at the end.
    const Surface saved = g_back_buffer_surface;
    g_back_buffer_surface = surface_over(back);
    const std::uint16_t* table = brightness_table(6);
    compare(
        state,
        [&](std::int64_t) {
            map_back_buffer(table);
            benchmark::ClobberMemory();
        },
        [&](std::int64_t) {
            std::memcpy(ref.data(), back.data(), kPixels * 2);
            benchmark::ClobberMemory();
        },
        // A fresh picture each time: repeated darkening would collapse to black.
        [&](std::int64_t) { std::memcpy(back.data(), picture.data(), kPixels * 2); });
    g_back_buffer_surface = saved;
}

// The straightforward blend, one channel at a time.
std::uint16_t plain_blend(std::uint16_t d, std::uint16_t s, std::uint32_t l) {
    // l is the source weight out of 256 and m the destination's: l = 64 gives a quarter source and
    // three quarters destination.
    const std::uint32_t m = 256 - l;
    std::uint32_t out = 0;
    for (int shift : {10, 5, 0}) {
        // Each 5-bit channel is widened to 8 bits, weighted and narrowed back. Example: source
        // channel 31 (248), destination 0, l = 64: (248 * 64) >> 8 = 62, plus 0, then >> 3 = 7.
        const std::uint32_t sc = ((s >> shift) & 31) << 3, dc = ((d >> shift) & 31) << 3;
        out |= ((((sc * l) >> 8) + ((dc * m) >> 8)) >> 3) << shift;
    }
    return static_cast<std::uint16_t>(out);
}

// One frame of the blinds: 60 bands, four blended rows each.
void BM_BlindsFrameBlend(benchmark::State& state) {
    auto source = random_picture(9), back = random_picture(10), ref = back;
    compare(
        state,
        [&](std::int64_t) {
            // Rows 10 * b + 1 to 10 * b + 4 of each 10-row band, 240 rows in all.
            for (int b = 0; b < 60; ++b) {
                for (int j = 1; j <= 4; ++j) {
                    const std::size_t row = static_cast<std::size_t>(10 * b + j) * kW;
                    // 0.25f and the reference's 64 out of 256 are the same quarter.
                    blend_row(kW, back.data() + row, source.data() + row, 0.25f);
                }
            }
            benchmark::ClobberMemory();
        },
        [&](std::int64_t) {
            for (int b = 0; b < 60; ++b) {
                for (int j = 1; j <= 4; ++j) {
                    const std::size_t row = static_cast<std::size_t>(10 * b + j) * kW;
                    for (int x = 0; x < kW; ++x)
                        ref[row + x] = plain_blend(ref[row + x], source[row + x], 64);
                }
            }
            benchmark::ClobberMemory();
        });
}

// A large sprite: 512 x 384 with opaque runs of 8 to 64 pixels between gaps of 0 to 15.
struct Sprite {
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;
    V12EncodeFrame frame;
    CV12HF image;
    Sprite() {
        // Fixed seed, so the sprite is identical in every run.
        std::mt19937 rng(11);
        frame.width = kWidth;
        frame.height = kHeight;
        frame.indices.resize(kWidth * kHeight);
        frame.opaque.resize(kWidth * kHeight);
        for (auto& v : frame.indices) v = static_cast<std::uint8_t>(rng());
        for (int y = 0; y < kHeight; ++y) {
            // Each row begins after a gap of 0 to 15 pixels; runs are 8 + (0 to 56) pixels, cut at
            // the row's end: x = 500 with a drawn run of 40 gives 12.
            int x = static_cast<int>(rng() % 16);
            while (x < kWidth) {
                const int run = std::min(8 + static_cast<int>(rng() % 57), kWidth - x);
                std::fill_n(frame.opaque.begin() + y * kWidth + x, run, 1);
                x += run + static_cast<int>(rng() % 16);
            }
        }
        V12Palette palette{};
        for (auto& c : palette)
            c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                 static_cast<std::uint8_t>(rng())};
        // The frame is encoded and loaded back, so the timed routines draw from the encoded form.
        const auto bytes = encode_v12({palette}, {frame});
        // The bytes go into a block from allocate_block, which is moved into the image.
        Block block(allocate_block(bytes.size()));
        std::memcpy(block.get(), bytes.data(), bytes.size());
        image.load_from_memory(std::move(block), static_cast<std::int32_t>(bytes.size()));
    }
    // Opaque pixels of the sprite at (x, y) inside the screen.
    std::size_t visible_opaque(int x, int y) const {
        std::size_t n = 0;
        // Rows and columns are clipped to the screen: starting at -y skips rows above the top, and
        // y + r < kH stops at the bottom. For example, y = -96 starts at r = 96.
        for (int r = std::max(0, -y); r < kHeight && y + r < kH; ++r) {
            for (int c = std::max(0, -x); c < kWidth && x + c < kW; ++c)
                n += frame.opaque[r * kWidth + c];
        }
        return n;
    }
};

enum class Blit { copy, smooth, additive };

// The plain loop over the sprite's pixel grid: test each pixel, apply the operation.
void plain_draw(const Sprite& s, std::vector<std::uint16_t>& target, int x, int y, Blit kind) {
    const std::uint16_t* palette = s.image.rgb555.get();
    for (int r = std::max(0, -y); r < Sprite::kHeight && y + r < kH; ++r) {
        for (int c = std::max(0, -x); c < Sprite::kWidth && x + c < kW; ++c) {
            const int i = r * Sprite::kWidth + c;
            if (!s.frame.opaque[i]) continue;
            std::uint16_t& d = target[static_cast<std::size_t>(y + r) * kW + x + c];
            const std::uint16_t p = palette[s.frame.indices[i]];
            if (kind == Blit::smooth) {
                // An opaque pixel is an edge when it is the sprite's first column, its left
                // neighbour is transparent, or it lies on the screen's left edge; edges blend at
                // 154 out of 256, and interior pixels are copied.
                const bool first = c == 0 || !s.frame.opaque[i - 1] || x + c == 0;
                const bool last =
                    c + 1 == Sprite::kWidth || !s.frame.opaque[i + 1] || x + c + 1 == kW;
                d = (first || last) ? plain_blend(d, p, 154) : p;
            } else if (kind == Blit::additive) {
                std::uint32_t out = 0;
                for (int shift : {10, 5, 0})
                    out |= std::min(((d >> shift) & 31u) + ((p >> shift) & 31u), 31u) << shift;
                d = static_cast<std::uint16_t>(out);
            } else {
                d = p;
            }
        }
    }
}

void sprite_benchmark(benchmark::State& state, Blit kind, bool clipped) {
    // Static, so the sprite is built once and shared by all five sprite benchmarks.
    static Sprite sprite;
    auto screen = random_picture(12), ref = random_picture(13);
    const Surface target = surface_over(screen);
    // Clipped draws start at (-128, -96), a quarter of the sprite's width and height off the
    // top-left.
    const int x = clipped ? -Sprite::kWidth / 4 : 100, y = clipped ? -Sprite::kHeight / 4 : 100;
    // The copy reference moves the bytes of the visible opaque pixels.
    const std::size_t bytes = sprite.visible_opaque(x, y) * 2;
    // Sized to the visible opaque bytes, so the copy reference writes exactly that many bytes into
    // ref.
    const std::vector<std::uint16_t> copy_source(bytes / 2, 0x1234);
    compare(
        state,
        [&](std::int64_t) {
            switch (kind) {
                case Blit::copy:
                    draw_frame(sprite.image, 0, target, target, x, y);
                    break;
                case Blit::smooth:
                    draw_frame_smooth(sprite.image, 0, target, target, x, y);
                    break;
                case Blit::additive:
                    draw_frame_additive(sprite.image, 0, target, target, x, y);
                    break;
            }
            // Nothing resets screen between iterations, so each draw lands on the previous one's
            // result.
            benchmark::ClobberMemory();
        },
        [&](std::int64_t) {
            if (kind == Blit::copy) {
                std::memcpy(ref.data(), copy_source.data(), bytes);
            } else {
                // Smooth and additive are checked against plain_draw's per-pixel loop on the
                // separate picture ref.
                plain_draw(sprite, ref, x, y, kind);
            }
            benchmark::ClobberMemory();
        });
}

void BM_DrawFrame(benchmark::State& state) {
    sprite_benchmark(state, Blit::copy, false);
}
void BM_DrawFrameClipped(benchmark::State& state) {
    sprite_benchmark(state, Blit::copy, true);
}
void BM_DrawFrameSmooth(benchmark::State& state) {
    sprite_benchmark(state, Blit::smooth, false);
}
void BM_DrawFrameSmoothClipped(benchmark::State& state) {
    sprite_benchmark(state, Blit::smooth, true);
}
void BM_DrawFrameAdditive(benchmark::State& state) {
    sprite_benchmark(state, Blit::additive, false);
}

}  // namespace

// UseManualTime makes the reported time the routine's interval given to SetIterationTime.
BENCHMARK(BM_DissolveStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRawImageToSurface)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapBackBuffer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlindsFrameBlend)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameClipped)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameSmooth)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameSmoothClipped)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameAdditive)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
