// The program's measured pass on the Windows backend with the converting thread on: the pass
// ends, or quits, with every frame put on the window, and the last one there, as the system
// shows it, and in the back buffer.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/main_window_handle.h"
#include "core/message_pump.h"
#include "data/assets.h"
#include "data/paths.h"
#include "host/host.h"
#include "host/win32/win32_backend.h"
#include "render/back_buffer.h"
#include "render/pixel_math.h"
#include "render/scene_images.h"
#include "screens/title_scene.h"
#include "win32/client_pixels.h"
#include "window/cwind_main.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class MeasuredPass : public ::testing::Test {
  protected:
    void SetUp() override {
        host::reset();
        backend_ = std::make_unique<host::Win32Backend>();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        host::set_backend(backend_.get());
        backend_->set_present_thread(true);
        // The build's data.le7 lies beside the test; a path of the build machine means nothing
        // to Windows, and a missing archive would stop the test at a message box.
        set_program_folder(backend_->executable_path().c_str());
        BackBuffer& bb = g_main_window.back_buffer;
        ASSERT_EQ(create_back_buffer(bb), static_cast<int>(kBackBufferBytes));
        surface_of_back_buffer(bb, g_back_buffer_surface);
        ASSERT_EQ(load_startup_assets(), 0) << "needs the build's data.le7";
        ASSERT_EQ(load_title_assets(), 0);
        build_brightness_tables();
        ASSERT_EQ(start_title_animation(), 0);
        window_class_ = host::WNDCLASSEX{};
        window_class_.hbrBackground = host::kBlackBrush;
        window_class_.lpszClassName = "MeasuredPassMain";
        ASSERT_EQ(g_main_window.CreateMain(window_class_, "t", 0, 0, kWidth, kHeight, 0), 0);
        g_main_window_handle = g_main_window.window;
        ASSERT_EQ(drain_messages(), 0);
    }
    void TearDown() override {
        g_main_window.reset();
        g_main_window_handle = nullptr;
        release_scene_images();
        g_back_buffer_surface = Surface{};
        host::reset();
        host::set_backend(nullptr);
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
    host::WNDCLASSEX window_class_;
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
