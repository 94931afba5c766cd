// The banded converting thread every presenter shares: whatever the shape of a job, the
// destination ends exactly as the calling thread alone would leave it, with nothing written
// beside it, job after job; and the frame in flight is finished once, with its target.
// ThreadSanitizer runs this file (make test-tsan).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "host/convert_worker.h"
#include "host/frame_in_flight.h"

namespace host {
namespace {

constexpr unsigned char kUntouched = 0xA5;

struct Shape {
    const char* name;
    int width;
    int height;
    int src_pitch;  // pixels
    int dst_pad;    // bytes after each destination row
};

// Bands of kBandRows: exact, one row over, one under, a single band, none at all, and pitches
// wider than the picture on both sides.
const Shape kShapes[] = {
    {"bands_exact", 64, 3 * ConvertWorker::kBandRows, 64, 0},
    {"one_row_over", 64, 3 * ConvertWorker::kBandRows + 1, 64, 0},
    {"one_row_under", 64, 3 * ConvertWorker::kBandRows - 1, 64, 0},
    {"under_one_band", 33, ConvertWorker::kBandRows - 3, 33, 0},
    {"no_rows", 64, 0, 64, 0},
    {"wider_source_rows", 50, 47, 64, 0},
    {"padded_destination_rows", 50, 47, 50, 12},
    {"full_frame", 800, 600, 800, 0},
};

struct Buffers {
    std::vector<std::uint16_t> src;
    std::vector<unsigned char> dst;
    ConvertJob job;
};

Buffers make(const Shape& s, int seed, Rgb32Order order) {
    Buffers b;
    b.src.resize(std::size_t(s.src_pitch) * s.height + 1);
    for (std::size_t i = 0; i < b.src.size(); ++i)
        b.src[i] = static_cast<std::uint16_t>(i * 2654435761u + seed * 40503u) & 0x7FFF;
    const int dst_pitch = s.width * 4 + s.dst_pad;
    b.dst.assign(std::size_t(dst_pitch) * s.height + 16, kUntouched);
    b.job =
        ConvertJob{b.src.data(), s.src_pitch, s.width, s.height, b.dst.data(), dst_pitch, order};
    return b;
}

std::vector<unsigned char> by_hand(const Shape& s, int seed, Rgb32Order order) {
    Buffers b = make(s, seed, order);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t p = rgb555_to_rgb32(b.src[std::size_t(y) * s.src_pitch + x], order);
            std::memcpy(&b.dst[std::size_t(y) * b.job.dst_pitch + std::size_t(x) * 4], &p, 4);
        }
    }
    return b.dst;
}

class ConvertWorkerShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(ConvertWorkerShapes, EndsAsConvertedByHandJobAfterJob) {
    const Shape& s = GetParam();
    ConvertWorker worker;
    // Several jobs in a row into fresh memory each, some finished at once, some left for the
    // next start to finish, both orders.
    std::vector<Buffers> jobs;
    for (int n = 0; n < 6; ++n)
        jobs.push_back(make(s, n, n % 2 ? Rgb32Order::abgr8888 : Rgb32Order::argb8888));
    for (int n = 0; n < 6; ++n) {
        worker.start(jobs[n].job);
        if (n % 3 != 1) worker.finish();
    }
    worker.finish();
    EXPECT_FALSE(worker.busy());
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(jobs[n].dst ==
                    by_hand(s, n, n % 2 ? Rgb32Order::abgr8888 : Rgb32Order::argb8888))
            << "job " << n;
    }
    // The calling thread's own conversion agrees.
    Buffers alone = make(s, 9, Rgb32Order::argb8888);
    convert(alone.job);
    EXPECT_TRUE(alone.dst == by_hand(s, 9, Rgb32Order::argb8888));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ConvertWorkerShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// One destination used again and again, as a presenter's image is: each job sees only its own
// source, never a band of the one before.
TEST(ConvertWorker, OneDestinationManyJobs) {
    const Shape s = kShapes[1];
    ConvertWorker worker;
    Buffers target = make(s, 0, Rgb32Order::argb8888);
    for (int n = 0; n < 200; ++n) {
        Buffers source = make(s, n, Rgb32Order::argb8888);
        ConvertJob job = source.job;
        job.dst = target.dst.data();
        worker.start(job);
        worker.finish();
        ASSERT_TRUE(target.dst == by_hand(s, n, Rgb32Order::argb8888)) << "job " << n;
    }
}

TEST(FrameInFlight, FinishesEachFrameOnceWithItsTarget) {
    const Shape s = kShapes[0];
    FrameInFlight frames;
    EXPECT_FALSE(frames.in_flight());
    EXPECT_EQ(frames.finish(), std::nullopt);  // nothing started: nothing to show
    for (std::uintptr_t target : {7u, 9u, 7u}) {
        Buffers b = make(s, static_cast<int>(target), Rgb32Order::argb8888);
        frames.start(b.job, target);
        EXPECT_TRUE(frames.in_flight());
        EXPECT_EQ(frames.finish(), std::optional<std::uintptr_t>(target));
        EXPECT_FALSE(frames.in_flight());
        EXPECT_EQ(frames.finish(), std::nullopt);  // shown once
        EXPECT_TRUE(b.dst == by_hand(s, static_cast<int>(target), Rgb32Order::argb8888));
    }
}

}  // namespace
}  // namespace host
