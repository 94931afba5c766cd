// The measured scene, set up and torn down as every program and test that measures the frame
// does: set up from the build's data it has the window, the back buffer under its surface and
// the title pictures; torn down, after a pass or after any failure, nothing of it is left and
// the next scene in the same process starts as the first did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/main_window_handle.h"
#include "core/status.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "program/measured_scene.h"
#include "render/back_buffer.h"
#include "render/scene_images.h"
#include "screens/title_scene.h"
#include "support/headless_run.h"
#include "window/cwind_main.h"

namespace {

constexpr const char* kBuildFolder = TESKARN_BINARY_DIR "/";
constexpr int kTitlePictures[] = {0, 1, 3};  // both pictures and the work picture

void expect_nothing_left(const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(g_main_window.window, nullptr);
    EXPECT_EQ(g_main_window_handle, nullptr);
    EXPECT_EQ(g_main_window.back_buffer.block, nullptr);
    EXPECT_EQ(g_main_window.back_buffer.pixels, nullptr);
    // The surface the frame draws into described the freed back buffer.
    EXPECT_EQ(g_back_buffer_surface.pixels, nullptr);
    for (const int slot : kTitlePictures) EXPECT_EQ(g_scene_raw_images[slot].pixels, nullptr);
}

TEST(MeasuredScene, SetsUpFromTheBuildsDataAndLeavesNothingBehind) {
    host::HeadlessBackend backend;
    backend.set_present_cost(1);
    for (int run = 0; run < 2; ++run) {  // the second in the process starts as the first
        SCOPED_TRACE(run);
        {
            MeasuredScene scene(backend);
            const SceneFailure failure = scene.start(kBuildFolder);
            ASSERT_EQ(failure, SceneFailure::none) << describe(failure);
            EXPECT_TRUE(scene.ok());
            ASSERT_NE(g_main_window_handle, nullptr);
            EXPECT_EQ(g_main_window_handle, g_main_window.window);
            ASSERT_NE(g_main_window.back_buffer.pixels, nullptr);
            EXPECT_EQ(g_back_buffer_surface.pixels, g_main_window.back_buffer.pixels);
            for (const int slot : kTitlePictures)
                EXPECT_NE(g_scene_raw_images[slot].pixels, nullptr) << slot;
            // The window the program makes: its own icon, centred on the desktop.
            EXPECT_EQ(backend.main_window_icon(), 110);
            // A pass runs on it, every frame reaching the window.
            const std::uint64_t before = backend.present_count();
            std::uint32_t frames = 0;
            ASSERT_EQ(measure_frames(40, &frames), 0);
            EXPECT_GT(frames, 0u);
            EXPECT_EQ(backend.present_count() - before, frames);
        }
        expect_nothing_left("after a pass");
    }
}

TEST(MeasuredScene, EachFailureIsNamedAndLeavesNothingBehind) {
    HeadlessFolder damaged("scene-damaged");
    std::ofstream(damaged.path() / "data.le7") << "not an archive";
    HeadlessFolder empty("scene-empty");
    const std::string damaged_folder = damaged.path().string() + "/";
    const std::string empty_folder = empty.path().string() + "/";
    struct Case {
        const char* name;
        std::string folder;
        void (*before)();  // between installing the backend and start
        SceneFailure expected;
    };
    const Case cases[] = {
        {"no archive", empty_folder, [] {}, SceneFailure::data},
        {"damaged archive", damaged_folder, [] {}, SceneFailure::data},
        {"the window's class is taken", kBuildFolder,
         [] {
             host::WNDCLASSEX taken;
             taken.lpfnWndProc = host::def_window_proc;
             taken.lpszClassName = window_title();
             ASSERT_NE(host::register_class(taken), 0);
         },
         SceneFailure::window},
        {"a quit before the first frame", kBuildFolder, [] { host::post_quit_message(0); },
         SceneFailure::closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::HeadlessBackend backend;
        {
            MeasuredScene scene(backend);
            c.before();
            EXPECT_EQ(scene.start(c.folder.c_str()), c.expected);
            EXPECT_FALSE(scene.ok());
        }
        expect_nothing_left(c.name);
    }
    EXPECT_STREQ(describe(SceneFailure::window), "cannot create the window");
}

}  // namespace
