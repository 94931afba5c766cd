// The busy-machine chooser wired into the SDL backend: each full frame goes the way the chooser
// said, and a machine it finds busy gets no frame on the present thread. The chooser's own
// decisions are tested in present_chooser_test.cpp. ThreadSanitizer runs this file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdl_backend.h"
#include "support/sdl_offscreen.h"

namespace host {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class PresentThreadWiring : public ::testing::Test {
  protected:
    void SetUp() override { sdltest::start_offscreen(backend_, "PresentThreadWiring"); }
    void TearDown() override { sdltest::stop_offscreen(backend_); }
    // Full frames for `ms` of wall time, as the measured pass hands them over.
    void run_frames(HWND hwnd, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (!backend_->presents_in_background()) {
                backend_->present(hwnd, frame_.data(), kWidth, kHeight);
                ++sequential_calls_;
                continue;
            }
            backend_->present_async(hwnd, frame_.data(), kWidth, kHeight);
        }
        backend_->finish_present();
    }
    std::unique_ptr<SdlBackend> backend_;
    std::vector<std::uint16_t> frame_ = std::vector<std::uint16_t>(std::size_t(kWidth) * kHeight);
    long sequential_calls_ = 0;
};

// The chooser's trial puts the first windows of a run on both paths: the backend sends exactly
// the frames of each path the chooser handed out that way.
TEST_F(PresentThreadWiring, EachFrameGoesTheWayTheChooserSaid) {
    HWND hwnd = create_window(0, "PresentThreadWiring", "t", WS_POPUP, 0, 0, kWidth, kHeight,
                              nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    backend_->use_present_chooser(PresentChooser([] { return 8.0; }));  // a free machine
    ASSERT_EQ(backend_->present_thread(), SdlBackend::PresentThread::chosen);
    // A trial is three windows of kWindowNs: both paths are tried within the first two.
    run_frames(hwnd, static_cast<int>(6 * PresentChooser::kWindowNs / 1'000'000));
    const PresentChooser& chooser = backend_->present_chooser();
    EXPECT_GT(chooser.frames(PresentPath::thread), 0);
    EXPECT_GT(chooser.frames(PresentPath::sequential), 0);
    EXPECT_EQ(backend_->frames_sent(PresentPath::thread), chooser.frames(PresentPath::thread));
    EXPECT_EQ(backend_->frames_sent(PresentPath::sequential),
              chooser.frames(PresentPath::sequential));
}

// With fewer processors free than the thread needs, the backend stops asking for background
// frames, and the one frame the chooser sees goes one after the other.
TEST_F(PresentThreadWiring, ABusyMachineGetsNoFrameOnTheThread) {
    HWND hwnd = create_window(0, "PresentThreadWiring", "t", WS_POPUP, 0, 0, kWidth, kHeight,
                              nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    backend_->use_present_chooser(PresentChooser([] { return 0.5; }));
    run_frames(hwnd, 50);
    EXPECT_TRUE(backend_->present_chooser().machine_busy());
    EXPECT_EQ(backend_->frames_sent(PresentPath::thread), 0);
    EXPECT_EQ(backend_->frames_sent(PresentPath::sequential), 1);
    EXPECT_GT(sequential_calls_, 0);
}

}  // namespace
}  // namespace host
