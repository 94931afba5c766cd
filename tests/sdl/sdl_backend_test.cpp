// The SDL backend on the offscreen driver: exact client areas, frames presented one to one,
// events to their windows, focus and pointer, dialogs without a display, and the lock folder.
#include "host/sdl/sdl_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sjis.h"

#include "support/sdl_offscreen.h"

namespace host {
namespace {

// A real backend on SDL's offscreen video driver: real windows, renderers and events, no display.
class SdlBackendOffscreenTest : public ::testing::Test {
  protected:
    // Starts the backend on SDL's offscreen driver with the same class name that make_window asks
    // for.
    void SetUp() override { sdltest::start_offscreen(backend_, "SdlTestWindow"); }
    void TearDown() override { sdltest::stop_offscreen(backend_); }

    HWND make_window(std::uint32_t style = WS_POPUP) {
        // The title is given in Shift-JIS, and WindowHasAnExactUnscaledClientArea expects SDL to
        // hold the same text as UTF-8.
        return create_window(0, "SdlTestWindow", sjis("テスト"), style, 40, 30, 800, 600, nullptr,
                             nullptr);
    }

    // Messages now queued for the program, up to the first paint request.
    std::vector<MSG> drain() {
        std::vector<MSG> out;
        MSG m;
        // The bound of 64 ends the loop even if the queue never runs dry. A WM_PAINT is taken off
        // the queue and dropped, and whatever follows it stays queued for the next drain.
        for (int i = 0; i < 64 && peek_message(&m, true); ++i) {
            if (m.message == WM_PAINT) break;
            out.push_back(m);
        }
        return out;
    }

    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(SdlBackendOffscreenTest, WindowHasAnExactUnscaledClientArea) {
    HWND hwnd = make_window();
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* w = backend_->native_window(hwnd);
    ASSERT_NE(w, nullptr);
    int width = 0, height = 0;
    // SDL's window size is the client area here, so 800 by 600 means no frame and no scaling have
    // been added.
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    const Uint32 flags = SDL_GetWindowFlags(w);
    EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);  // a popup has no frame
    EXPECT_STREQ(SDL_GetWindowTitle(w), "テスト");
}

TEST_F(SdlBackendOffscreenTest, PresentedFrameLandsOneToOne) {
    HWND hwnd = make_window();
    ASSERT_NE(hwnd, nullptr);
    // Every pixel differs from its neighbours, so any shift, flip or scale shows.
    std::vector<std::uint16_t> frame(800 * 600);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x)
            frame[y * 800 + x] = static_cast<std::uint16_t>((x * 37 + y * 1031) & 0x7FFF);
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            for (auto& p : frame)
                p = static_cast<std::uint16_t>(p ^ 0x7FFF);  // the next frame replaces it
        }
        backend_->present(hwnd, frame.data(), 800, 600);
        const std::vector<std::uint32_t> shown = backend_->read_client_pixels(hwnd);
        ASSERT_EQ(shown.size(), frame.size()) << SDL_GetError();
        int wrong = 0;
        for (int i = 0; i < 800 * 600; ++i) {
            const std::uint32_t want = rgb555_to_rgb32(frame[i], Rgb32Order::argb8888) & 0xFFFFFF;
            // Only the first five mismatches are reported so a broken frame does not flood the
            // log. The count still covers them all.
            if ((shown[i] & 0xFFFFFF) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << i % 800 << ", " << i / 800 << ") is " << std::hex
                              << shown[i] << ", expected " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlBackendOffscreenTest, PumpDeliversTranslatedEventsToTheirWindows) {
    HWND main = make_window();
    HWND second = make_window();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(second, nullptr);
    // Clears the messages that creating the windows queued, so only the events pushed below are
    // counted.
    drain();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(backend_->native_window(second));
    key.key.keysym.sym = SDLK_F10;
    key.key.keysym.scancode = SDL_SCANCODE_F10;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The pushed events sit in SDL's queue until peek_message pumps them, inside drain.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    const std::vector<MSG> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, second);
    EXPECT_EQ(got[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[0].wParam, WPARAM(VK_F10));
    // SDL_QUIT names no window, so it turns into a WM_CLOSE for the first window made.
    EXPECT_EQ(got[1].hwnd, main);  // a quit request closes the first window
    EXPECT_EQ(got[1].message, WM_CLOSE);
    // Bit 0x8000 of the async key state is set while the key is held.
    EXPECT_NE(get_async_key_state(VK_F10) & 0x8000, 0);

    // A disabled window gets no input, but the key state still follows the keyboard.
    backend_->set_native_enabled(second, false);
    // The same event with its type changed releases F10 on the window that is now disabled.
    key.type = SDL_KEYUP;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(get_async_key_state(VK_F10) & 0x8000, 0);
}

TEST_F(SdlBackendOffscreenTest, FocusLossCarriesEachWindowsOwnMinimisedState) {
    HWND main = make_window();
    HWND second = make_window();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(second, nullptr);
    drain();
    // The ASSERT is legal inside this lambda because it returns void. A failed push ends only the
    // lambda, not the test.
    auto push = [this](HWND hwnd, Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(backend_->native_window(hwnd));
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    // The high word of each WM_ACTIVATE, in order, for the given window.
    auto activations = [this](HWND hwnd) {
        std::vector<unsigned> out;
        for (const MSG& m : drain()) {
            if (m.hwnd == hwnd && m.message == WM_ACTIVATE) out.push_back(hi_word(m.wParam));
        }
        return out;
    };
    push(main, SDL_WINDOWEVENT_MINIMIZED);
    push(main, SDL_WINDOWEVENT_FOCUS_LOST);
    // After main is minimised, both WM_ACTIVATE messages it gets carry 1 in the high word.
    EXPECT_EQ(activations(main), (std::vector<unsigned>{1, 1}));
    push(second, SDL_WINDOWEVENT_FOCUS_LOST);  // another window is not minimised with it
    // Only main was minimised, so the second window's focus loss carries 0.
    EXPECT_EQ(activations(second), (std::vector<unsigned>{0}));
    push(main, SDL_WINDOWEVENT_RESTORED);
    push(main, SDL_WINDOWEVENT_FOCUS_LOST);
    // Once main is restored, its own minimised flag is clear again.
    EXPECT_EQ(activations(main), (std::vector<unsigned>{0, 0}));
}

TEST_F(SdlBackendOffscreenTest, PointerFollowsTheWindowsOwnMotionEvents) {
    HWND hwnd = make_window();
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* native = backend_->native_window(hwnd);
    // Moving the window away from the origin makes the window offset count. The position is then
    // read back rather than assumed.
    SDL_SetWindowPosition(native, 100, 50);
    int ox = 0, oy = 0;
    SDL_GetWindowPosition(native, &ox, &oy);
    const Uint32 id = SDL_GetWindowID(native);
    drain();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = id;
    move.motion.x = 123;
    move.motion.y = 45;
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    drain();
    POINT p = backend_->cursor_position();
    // Screen position is the window's origin plus the event's window coordinates. With the window
    // at (100, 50), that gives (223, 95).
    EXPECT_EQ(p.x, ox + 123);
    EXPECT_EQ(p.y, oy + 45);

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = id;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 7;
    press.button.y = 8;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    // A button event moves the pointer just as a motion event does.
    drain();
    p = backend_->cursor_position();
    EXPECT_EQ(p.x, ox + 7);
    EXPECT_EQ(p.y, oy + 8);

    // Once the pointer has left the window, the global state is all there is.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = id;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    ASSERT_EQ(SDL_PushEvent(&leave), 1);
    drain();
    int gx = -1, gy = -1;
    SDL_GetGlobalMouseState(&gx, &gy);
    p = backend_->cursor_position();
    // After SDL_WINDOWEVENT_LEAVE the backend stops using window-relative positions and reports
    // SDL's global mouse state.
    EXPECT_EQ(p.x, gx);
    EXPECT_EQ(p.y, gy);
}

TEST_F(SdlBackendOffscreenTest, DesktopOfFourBytesCountsAsThirtyTwoBits) {
    const ScreenMetrics m = backend_->screen_metrics();
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    EXPECT_EQ(m.width, mode.w);
    EXPECT_EQ(m.height, mode.h);
    // A format stored in four bytes counts as 32 bits even if SDL names fewer significant bits,
    // for example a 24-bit depth padded to 32. Other formats keep SDL's bit count.
    EXPECT_EQ(m.bits_per_pixel,
              SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : int(SDL_BITSPERPIXEL(mode.format)));
    EXPECT_GT(m.caption_height, 0);
}

TEST_F(SdlBackendOffscreenTest, DialogWithoutADisplayPrintsTheTextAndAnswersItsSafeChoice) {
    // No window system to show a box on: the text must still reach the user.
    const char* display = getenv("DISPLAY");
    // DISPLAY is saved so it can be put back after the dialogs.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    DialogRequest box;
    box.type = MB_YESNO | MB_ICONQUESTION;
    box.caption = sjis("確認");
    box.text = sjis("終了しますか？");
    DialogRequest running;
    running.kind = DialogRequest::Kind::already_running;
    running.text = sjis("既に起動しています");

    ::testing::internal::CaptureStderr();
    const int first = backend_->show_dialog(nullptr, box);
    const int second = backend_->show_dialog(nullptr, running);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);

    // A yes/no box answers IDNO when nobody could have seen it.
    EXPECT_EQ(first, IDNO);  // a question nobody saw is not a Yes
    EXPECT_EQ(second, IDOK);
    EXPECT_NE(printed.find("確認: 終了しますか？"), std::string::npos) << printed;
    // The already-running dialog is printed with "TESKARN" in place of a caption.
    EXPECT_NE(printed.find("TESKARN: 既に起動しています"), std::string::npos) << printed;
}

TEST_F(SdlBackendOffscreenTest, AudioDeviceFailureIsReportedNotFatal) {
    // An unknown driver makes open_audio return false instead of ending the process. The dummy
    // driver then opens without sound hardware.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(backend_->open_audio());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(backend_->open_audio());
    backend_->close_audio();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlBackendSystem, LockFolderIsTheRuntimeDirOnlyWhenItIsADirectory) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "teskarn-sdl-lock-test";
    // The plain file inside this directory tests a path that exists but is not a directory.
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "plain-file";
    std::ofstream(file) << "x";
    struct Case {
        const char* value;  // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {dir.c_str(), dir.string()}, {file.c_str(), "/tmp"}, {"", "/tmp"}, {nullptr, "/tmp"}};
    const char* old = getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A single backend serves every case, so lock_folder must read XDG_RUNTIME_DIR at each call.
    SdlBackend backend;
    for (const Case& c : cases) {
        if (c.value) {
            setenv("XDG_RUNTIME_DIR", c.value, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        EXPECT_EQ(backend.lock_folder(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // The old value is put back only if one was set before the test.
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    std::filesystem::remove_all(dir);
    // executable_path names the running binary, which is test-sdl for this suite.
    EXPECT_EQ(std::filesystem::path(backend.executable_path()).filename(), "test-sdl");
}

}  // namespace
}  // namespace host
