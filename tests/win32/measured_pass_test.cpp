// The program's measured pass on the Windows backend with the converting thread on: the pass
// ends, or quits, with every frame put on the window, and the last one there, as the system
// shows it, and in the back buffer.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window_handle.h"
#include "host/host.h"
#include "host/win32/win32_backend.h"
#include "program/measured_scene.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "screens/title_scene.h"
#include "win32/client_pixels.h"
#include "window/cwind_main.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class MeasuredPass : public ::testing::Test {
  protected:
    void SetUp() override {
        backend_ = std::make_unique<host::Win32Backend>();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        backend_->set_present_thread(true);
        scene_.emplace(*backend_);
        // The build's data.le7 lies beside the test; a path of the build machine means nothing
        // to Windows, and a missing archive would stop the test at a message box.
        const SceneFailure failure = scene_->start(backend_->executable_path().c_str());
        ASSERT_EQ(failure, SceneFailure::none)
            << describe(failure) << " (needs the build's data.le7)";
    }
    void TearDown() override {
        scene_.reset();
        backend_.reset();
    }
    HWND__* native() { return backend_->native_window(g_main_window.window); }
    // The window against the system's own showing of the back buffer.
    long window_against_back_buffer() {
        const std::vector<std::uint32_t> shown = win32test::read_client(native());
        return win32test::first_difference(
            shown, win32test::as_the_system_shows(native(), g_main_window.back_buffer.pixels));
    }
    std::unique_ptr<host::Win32Backend> backend_;
    std::optional<MeasuredScene> scene_;  // goes before the backend
};

TEST_F(MeasuredPass, EndsWithTheLastFrameOnTheWindowAndInTheBackBuffer) {
    const std::uint32_t before = backend_->presenter().frames_put();  // the window's repaints
    std::uint32_t count = 0;
    ASSERT_EQ(measure_frames(300, &count), 0);
    EXPECT_GT(count, 0u);
    EXPECT_EQ(g_back_buffer_surface.pixels, g_main_window.back_buffer.pixels);
    EXPECT_FALSE(backend_->presenter().busy());
    EXPECT_EQ(backend_->presenter().frames_put() - before, count);
    EXPECT_EQ(window_against_back_buffer(), -1);
}

TEST_F(MeasuredPass, QuitMidPassLeavesNothingInFlight) {
    const std::uint32_t before = backend_->presenter().frames_put();
    host::post_quit_message(0);
    std::uint32_t count = 0;
    EXPECT_EQ(measure_frames(300, &count), -1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(g_back_buffer_surface.pixels, g_main_window.back_buffer.pixels);
    EXPECT_FALSE(backend_->presenter().busy());
    EXPECT_EQ(backend_->presenter().frames_put() - before, 1u);
    EXPECT_EQ(window_against_back_buffer(), -1);
}

}  // namespace
