// The measured pass and its checks on the scripted backend with the build's default data: the
// last frame drawn again by the plain routines equals it, a frame routine with a planted fault
// is caught, and the scripted backend's virtual clock is caught as a clock that jumps.
#include <gtest/gtest.h>

#include <vector>

#include "pass_checks.h"
#include "render/back_buffer.h"
#include "render/cpu_features.h"
#include "score_measure.h"
#include "score_pass.h"
#include "screens/title_scene.h"
#include "support/screen_fixture.h"

namespace {

class PassValidityTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_EQ(load_title_assets(), 0);
        ASSERT_EQ(start_title_animation(), 0);
    }

    // Runs a pass of `pass_ms` virtual ms drawn by `draw` and draws its last frame again.
    PictureDifference pass_and_redraw(std::uint32_t pass_ms, FrameDrawer draw, PassResult& result) {
        const TitleSnapshot start = snapshot_title();
        FrameTimes times(frame_capacity_for(pass_ms));
        EXPECT_EQ(run_measured_pass(pass_ms, times, result, draw), 0);
        std::vector<std::uint16_t> again(800 * 600);
        use_vector_forms(false);
        EXPECT_EQ(
            redraw_title_frame(start, result.frames, Surface{again.data(), 0, 0, 800, 600, 0}), 0);
        use_vector_forms(true);
        return compare_drawn(g_main_window.back_buffer.pixels, again.data(), 800, 600);
    }
};

TEST_F(PassValidityTest, TheLastFrameDrawnAgainMatchesAfterAnyNumberOfFrames) {
    // Passes ending in a hold, mid-dissolve, after whole pictures and after the turn back.
    for (const std::uint32_t cost : {50u, 17u, 9u, 3u, 1u}) {
        backend.set_present_cost(cost);
        PassResult result;
        const PictureDifference d = pass_and_redraw(300, nullptr, result);
        EXPECT_EQ(d.differing, 0u)
            << result.frames << " frames; first at (" << d.first_x << ", " << d.first_y << ")";
    }
}

// A frame routine with a fault planted: the title frame, then one pixel of the headline's row
// a shade off, as a vector form that mishandles its last lanes would leave it.
void faulty_frame() {
    draw_title_frame();
    g_back_buffer_surface.pixels[300 * 800 + 799] ^= 0x0001;
}

TEST_F(PassValidityTest, AFaultyFrameRoutineIsCaught) {
    backend.set_present_cost(7);
    PassResult result;
    const PictureDifference d = pass_and_redraw(200, faulty_frame, result);
    EXPECT_EQ(d.differing, 1u);
    EXPECT_EQ(d.first_x, 799);
    EXPECT_EQ(d.first_y, 300);
}

// The window as a display shows the RGB555 `frame`: each channel's five bits widened to eight.
host::ShownPixels shown_as_displayed(const std::uint16_t* frame, int width, int height) {
    host::ShownPixels shown;
    shown.width = width;
    shown.height = height;
    shown.argb.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
    for (std::size_t i = 0; i < 800u * 600u && i < shown.argb.size(); ++i) {
        const std::uint32_t p = frame[i];
        const auto wide = [p](int shift) {
            return ((p >> shift & 31) << 3) | (p >> shift & 31) >> 2;
        };
        shown.argb[i] |= wide(10) << 16 | wide(5) << 8 | wide(0);
    }
    return shown;
}

// check_pass as the scorer calls it after a pass: the window read back through the function it
// is given, the last frame drawn again from the pass's start.
TEST_F(PassValidityTest, CheckPassComparesTheWindowAndTheFrameDrawnAgain) {
    backend.set_present_cost(9);
    const TitleSnapshot start = snapshot_title();
    PassResult result;
    FrameTimes times(frame_capacity_for(200));
    ASSERT_EQ(run_measured_pass(200, times, result), 0);
    const std::uint16_t* frame = g_main_window.back_buffer.pixels;
    std::vector<std::uint16_t> redrawn(800 * 600);
    const struct {
        const char* what;
        int shown_height;
        bool from_start;  // false: a snapshot without the title's pictures
        CheckState shown, drawn;
        const char* drawn_detail;
    } cases[] = {
        {"as drawn", 600, true, CheckState::passed, CheckState::passed,
         "the plain routines drew the same last frame"},
        // As wide, one row taller, its first 600 rows the frame itself.
        {"taller window", 601, true, CheckState::failed, CheckState::passed,
         "the plain routines drew the same last frame"},
        // The redrawn buffer still holds the right frame from the case before: only the
        // failed redraw can say the check did not run.
        {"cannot draw again", 600, false, CheckState::passed, CheckState::not_run,
         "the last frame could not be drawn again: no title pictures, or out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const host::ShownPixels shown = shown_as_displayed(frame, 800, c.shown_height);
        const PassValidity v =
            check_pass([&shown]() { return shown; }, frame, c.from_start ? start : TitleSnapshot{},
                       result, redrawn, 0.02, 0.1);
        ASSERT_EQ(v.checks.size(), 4u);
        EXPECT_EQ(v.checks[0].state, c.shown);
        EXPECT_EQ(v.checks[1].state, c.drawn);
        EXPECT_EQ(v.checks[1].detail, c.drawn_detail);
        EXPECT_EQ(v.valid,
                  c.shown != CheckState::failed && v.checks[2].state != CheckState::failed);
    }
}

TEST_F(PassValidityTest, AVirtualClockIsCaughtAsAClockThatJumps) {
    // Each frame moves the virtual clock on by 40 ms however long it really took.
    backend.set_present_cost(40);
    PassResult result;
    FrameTimes times(frame_capacity_for(400));
    ASSERT_EQ(run_measured_pass(400, times, result), 0);
    EXPECT_EQ(result.frames, 10u);
    EXPECT_GE(result.frame_clock_ms, 400u);
    EXPECT_FALSE(clock_held(result.frame_clock_ms, result.monotonic_ns))
        << result.frame_clock_ms << " ms against " << result.monotonic_ns << " ns";
    // Every timed frame is in the histogram.
    std::uint32_t binned = 0;
    for (const std::uint32_t c : result.histogram) binned += c;
    EXPECT_EQ(result.histogram.size(), kFrameHistogramBins);
    EXPECT_EQ(binned, 10u);
}

TEST(FrameHistogram, BinsByTheDocumentedEdges) {
    // ns: below 0.5 ms, exactly 0.5 ms, 2.4999 ms, 2.5 ms, 33 ms, 99.999 ms, 100 ms, 4 s.
    const std::uint32_t frames[] = {100000,   500000,   2499999,   2500000,
                                    33000000, 99999999, 100000000, 4000000000u};
    const std::vector<std::uint32_t> expected = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 1, 1, 2};
    EXPECT_EQ(frame_histogram(frames, 8), expected);
}

// Every pass prints the median and 99th percentile of its frame, drawing and presenting times
// by nearest rank: of n times, the one at rank ceil(n / 2) and ceil(99 n / 100) (from 1) when
// sorted. On counts that are multiples of 100 the 99th percentile is one rank below the
// worst, never the worst itself. Times here are i microseconds for i = 1 ... n, shuffled.
TEST(PassSummary, NearestRankMedianAndNinetyNinthPercentile) {
    struct Case {
        std::size_t n;
        double median_us;
        double p99_us;
    };
    const Case cases[] = {
        {100, 50, 99},  {200, 100, 198}, {300, 150, 297}, {1000, 500, 990}, {6000, 3000, 5940},
        {101, 51, 100}, {199, 100, 198}, {1, 1, 1},       {2, 1, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> ns(c.n);
        // 7919 is prime and larger than every n, so i * 7919 mod n visits each rank once.
        for (std::size_t i = 0; i < c.n; ++i)
            ns[i] = static_cast<std::uint32_t>((i * 7919 % c.n + 1) * 1000);
        const TimeSummary s = summarise_ns(ns.data(), ns.size());
        EXPECT_EQ(s.median_us, c.median_us) << c.n << " times";
        EXPECT_EQ(s.p99_us, c.p99_us) << c.n << " times";
    }
}

}  // namespace
