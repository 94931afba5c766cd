// The SDL backend's present thread: frames converted in the background land on the window
// exactly as frames converted one after the other, and the measured pass runs on it to the end,
// or to a quit, with nothing left in flight. ThreadSanitizer runs this file (make test-tsan).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/frame_services.h"
#include "core/main_window_handle.h"
#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"
#include "program/measured_scene.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "render/present.h"
#include "screens/title_scene.h"
#include "support/sdl_offscreen.h"
#include "window/cwind_main.h"

namespace host {
namespace {

// How many pixels of the window differ from the picture (the top bit of RGB555 is noise).
int wrong_pixels(SdlBackend& backend, HWND hwnd, const std::uint16_t* picture) {
    const std::vector<std::uint32_t> shown = backend.read_client_pixels(hwnd);
    if (shown.size() != std::size_t(kScreenWidth) * kScreenHeight) return -1;
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if ((shown[i] & 0xFFFFFF) != (rgb555_to_rgb32(picture[i], Rgb32Order::argb8888) & 0xFFFFFF))
            ++wrong;
    }
    return wrong;
}

class PresentThread : public ::testing::TestWithParam<SdlBackend::PresentThread> {
  protected:
    void SetUp() override {
        sdltest::start_offscreen(backend_, "PresentThread");
        backend_->set_present_thread(GetParam());
    }
    void TearDown() override { sdltest::stop_offscreen(backend_); }
    static constexpr int kMostFrames = 20000;
    std::unique_ptr<SdlBackend> backend_;
};

TEST_P(PresentThread, EachFrameLandsWholeAndUnchanged) {
    EXPECT_EQ(backend_->presents_in_background(), GetParam() != SdlBackend::PresentThread::off);
    HWND hwnd = create_window(0, "PresentThread", "t", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    BackBuffer bb;
    ASSERT_EQ(create_back_buffer(bb), static_cast<int>(kBackBufferBytes));
    // Every pixel differs from its neighbours and from the frame before, so a band converted
    // from the wrong frame, twice or not at all shows.
    auto draw = [&](int n) {
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
            bb.pixels[i] = static_cast<std::uint16_t>(i * 37 + i / 800 * 1031 + n * 4099);
    };
    // The first frames are each looked at; chosen, the run goes on until the chooser has tried
    // both paths and come back to the thread (a window is 30 ms of frames), and the frame of
    // each change of path is looked at.
    const PresentChooser& chooser = backend_->present_chooser();
    const bool chosen = GetParam() == SdlBackend::PresentThread::chosen;
    int changes = 0;
    bool sequential = false;  // the frame before went one stage after the other
    for (int n = 0; n < 40 || (chosen && changes < 2 && n < kMostFrames); ++n) {
        SCOPED_TRACE(n);
        const std::int64_t sequential_frames = chooser.frames(PresentPath::sequential);
        draw(n);
        present_full_frame_to_window(hwnd, bb);
        const bool now_sequential = chooser.frames(PresentPath::sequential) != sequential_frames;
        const bool changed = chosen && now_sequential != sequential;
        changes += changed ? 1 : 0;
        sequential = now_sequential;
        if (n < 6 || changed) {
            bring_back_last_frame(bb);  // the frame on the window and in the back buffer again
            EXPECT_EQ(wrong_pixels(*backend_, hwnd, bb.pixels), 0);
        }
    }
    if (chosen) {
        EXPECT_GE(changes, 2);
    }
    bring_back_last_frame(bb);
    EXPECT_EQ(wrong_pixels(*backend_, hwnd, bb.pixels), 0);
    free_back_buffer(bb);
    destroy_window(hwnd);
}

INSTANTIATE_TEST_SUITE_P(Presenting, PresentThread,
                         ::testing::Values(SdlBackend::PresentThread::on,
                                           SdlBackend::PresentThread::off,
                                           SdlBackend::PresentThread::chosen),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SdlBackend::PresentThread::on:
                                     return std::string("InTheBackground");
                                 case SdlBackend::PresentThread::off:
                                     return std::string("OneAfterTheOther");
                                 default:
                                     return std::string("ChosenPerFrame");
                             }
                         });

// The program as far as the measured pass, on the real backend's offscreen driver.
class MeasuredPass : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        backend_ = std::make_unique<SdlBackend>();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        backend_->set_present_thread(SdlBackend::PresentThread::on);
        scene_.emplace(*backend_);
        const SceneFailure failure = scene_->start(TESKARN_BINARY_DIR "/");
        ASSERT_EQ(failure, SceneFailure::none)
            << describe(failure) << " (needs the build's data.le7)";
    }
    void TearDown() override {
        scene_.reset();
        backend_.reset();
    }
    std::unique_ptr<SdlBackend> backend_;
    std::optional<MeasuredScene> scene_;  // goes before the backend
};

TEST_F(MeasuredPass, EndsWithTheLastFrameOnTheWindowAndInTheBackBuffer) {
    std::uint32_t count = 0;
    ASSERT_EQ(measure_frames(300, &count), 0);
    EXPECT_GT(count, 0u);
    const BackBuffer& bb = g_main_window.back_buffer;
    EXPECT_EQ(g_back_buffer_surface.pixels, bb.pixels);
    EXPECT_EQ(wrong_pixels(*backend_, g_main_window.window, bb.pixels), 0);
}

TEST_F(MeasuredPass, QuitMidPassLeavesNothingInFlight) {
    post_quit_message(0);
    std::uint32_t count = 0;
    EXPECT_EQ(measure_frames(300, &count), -1);
    EXPECT_EQ(count, 1u);
    const BackBuffer& bb = g_main_window.back_buffer;
    EXPECT_EQ(g_back_buffer_surface.pixels, bb.pixels);
    EXPECT_EQ(wrong_pixels(*backend_, g_main_window.window, bb.pixels), 0);
}

}  // namespace
}  // namespace host
