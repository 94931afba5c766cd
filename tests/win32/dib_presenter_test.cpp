// The Windows backend's frames as 32-bit DIBs of our converting: each frame looks on the window
// exactly as the system shows the same RGB555 picture as a 16-bit DIB, with the converting thread
// on or off; frames land whole, once each and in order; and whatever ends a run of frames (the end
// of a pass, a quit, a dialog, an idle wait, a repaint, the window's or the presenter's end) finds
// the frame in flight already on the window.
#include "host/win32/dib_presenter.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/win32/win32_backend.h"
#include "render/back_buffer.h"
#include "render/present.h"
#include "win32/client_pixels.h"

#include "host/win32/windows_api.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

// Every RGB555 value many times over (7 is prime to 32768), the unused top bit set on every
// other pixel, and another picture for each n: a frame put late, twice, torn or converted wrongly
// shows.
void draw(std::uint16_t* pixels, int n) {
    for (std::size_t i = 0; i < kPixels; ++i)
        pixels[i] = static_cast<std::uint16_t>(((i * 7 + n * 4099) & 0x7FFF) | (i & 1) << 15);
}

std::vector<std::uint16_t> picture(int n) {
    std::vector<std::uint16_t> p(kPixels);
    draw(p.data(), n);
    return p;
}

// What the window procedure shows in its paint, as the program's repaint does; null: the
// system's default paint.
const std::vector<std::uint16_t>* g_paint_picture = nullptr;

host::LRESULT quiet_procedure(host::HWND hwnd, std::uint32_t message, host::WPARAM w,
                              host::LPARAM l) {
    if (message == WM_PAINT && g_paint_picture != nullptr) {
        host::PAINTSTRUCT ps;
        host::begin_paint(hwnd, &ps);
        host::backend().present(hwnd, g_paint_picture->data(), kWidth, kHeight);
        host::end_paint(hwnd, &ps);
        return 0;
    }
    return host::def_window_proc(hwnd, message, w, l);
}

// A backend with one shown 800 x 600 popup window, the converting thread as asked.
struct Presenting {
    explicit Presenting(bool thread) {
        host::reset();
        backend = std::make_unique<host::Win32Backend>();
        if (!backend->ok()) return;
        host::set_backend(backend.get());
        backend->set_present_thread(thread);
        host::WNDCLASSEX wc;
        wc.lpfnWndProc = quiet_procedure;
        wc.lpszClassName = "DibPresenterTest";
        host::register_class(wc);
        hwnd = host::create_window(0, "DibPresenterTest", "t", WS_POPUP, 0, 0, kWidth, kHeight,
                                   nullptr, nullptr);
        host::show_window(hwnd, SW_SHOWNORMAL);
        native = backend->native_window(hwnd);
    }
    ~Presenting() {
        host::reset();
        host::set_backend(nullptr);
    }
    std::unique_ptr<host::Win32Backend> backend;
    host::HWND hwnd = nullptr;
    ::HWND native = nullptr;
};

class DibPresenting : public ::testing::TestWithParam<bool> {};

// Two blocks taking turns, as the measured pass uses them: frame n+1 is drawn into the block of
// frame n-1 right after frame n is handed on.
TEST_P(DibPresenting, EachFrameLooksAsTheSystemShowsTheSixteenBitPicture) {
    Presenting p(GetParam());
    ASSERT_NE(p.native, nullptr);
    EXPECT_EQ(p.backend->presents_in_background(), GetParam());
    BackBuffer bb;
    ASSERT_EQ(create_back_buffer(bb), static_cast<int>(kBackBufferBytes));
    constexpr int kFrames = 40;
    for (int n = 0; n < kFrames; ++n) {
        draw(bb.pixels, n);
        present_full_frame_to_window(p.hwnd, bb);
        if (n < 6 || n == kFrames - 1) {
            SCOPED_TRACE(n);
            bring_back_last_frame(bb);  // the frame on the window, and in the back buffer again
            const std::vector<std::uint32_t> shown = win32test::read_client(p.native);
            EXPECT_EQ(p.backend->presenter().frames_put(), static_cast<std::uint32_t>(n + 1));
            const std::vector<std::uint16_t> want = picture(n);
            EXPECT_EQ(win32test::first_difference(
                          shown, win32test::as_the_system_shows(p.native, want.data())),
                      -1);
        }
    }
    EXPECT_FALSE(p.backend->presenter().busy());
    free_back_buffer(bb);
    host::destroy_window(p.hwnd);
}

INSTANTIATE_TEST_SUITE_P(Converting, DibPresenting, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? std::string("OnASecondThread")
                                               : std::string("OnTheCallingThread");
                         });

// The window keeps one device context for every frame and paint: what a paint of part of the
// window sets in it (its clip to the damaged part) must not cut the frames after it.
TEST(PresentAfterPaint, TheNextFramesAreWhole) {
    const std::vector<std::uint16_t> painted = picture(3);
    struct Case {
        const char* what;
        const std::vector<std::uint16_t>* paint;  // shown by the paint, null: the system's paint
        bool thread;
    };
    const Case cases[] = {
        {"the system's paint", nullptr, false},
        {"the program's paint", &painted, false},
        {"the program's paint, converting on a second thread", &painted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Presenting p(c.thread);
        ASSERT_NE(p.native, nullptr);
        BackBuffer bb;
        ASSERT_EQ(create_back_buffer(bb), static_cast<int>(kBackBufferBytes));
        draw(bb.pixels, 0);
        present_full_frame_to_window(p.hwnd, bb);
        bring_back_last_frame(bb);
        // Part of the window damaged, as by another window passing over its corner.
        g_paint_picture = c.paint;
        const ::RECT corner{kWidth - 120, kHeight - 90, kWidth, kHeight};
        InvalidateRect(p.native, &corner, TRUE);
        UpdateWindow(p.native);
        g_paint_picture = nullptr;
        EXPECT_EQ(p.backend->presenter().frames_put(), c.paint != nullptr ? 2u : 1u);
        for (int n = 1; n <= 3; ++n) {
            draw(bb.pixels, 10 + n);
            present_full_frame_to_window(p.hwnd, bb);
        }
        bring_back_last_frame(bb);
        const std::vector<std::uint16_t> last = picture(13);
        const std::vector<std::uint32_t> shown = win32test::read_client(p.native);
        EXPECT_EQ(win32test::first_difference(
                      shown, win32test::as_the_system_shows(p.native, last.data())),
                  -1);
        EXPECT_EQ(p.backend->presenter().frames_put(), c.paint != nullptr ? 5u : 4u);
        free_back_buffer(bb);
        host::destroy_window(p.hwnd);
    }
}

// Frames put by the time the box below appeared, -1 until it appears.
std::atomic<long> g_puts_when_box_appeared{-1};

// Closes the first message box with this caption that appears, from another thread, noting how
// many frames the presenter had put by then.
void close_box_later(const wchar_t* caption, const host::DibPresenter& presenter) {
    g_puts_when_box_appeared = -1;
    std::thread([caption, &presenter] {
        for (int i = 0; i < 5000; ++i) {
            if (::HWND box = FindWindowW(L"#32770", caption)) {
                g_puts_when_box_appeared = presenter.frames_put();
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(1);
        }
    }).detach();
}

// Each case hands a frame to the converting thread and at once does what must find the frame on
// the window first.
TEST(PresentInFlight, EachEndOfFramesFindsTheFrameOnTheWindowFirst) {
    const std::vector<std::uint16_t> frame = picture(5);
    const std::vector<std::uint16_t> before = picture(1);
    const std::vector<std::uint16_t> other = picture(9);
    struct Case {
        const char* what;
        std::function<void(Presenting&)> act;
        int puts;             // the presenter's frames afterwards
        bool window_remains;  // what it shows is checked
        const std::vector<std::uint16_t>* shows;
    };
    const Case cases[] = {
        {"the window destroyed", [](Presenting& p) { host::destroy_window(p.hwnd); }, 1, false,
         nullptr},
        {"the thread switched off", [](Presenting& p) { p.backend->set_present_thread(false); }, 1,
         true, &frame},
        {"an idle wait",
         [](Presenting& p) {
             PostMessageW(p.native, WM_NULL, 0, 0);  // something to wake the wait
             host::wait_message();
         },
         1, true, &frame},
        {"a repaint",
         [&other](Presenting& p) { p.backend->present(p.hwnd, other.data(), kWidth, kHeight); }, 2,
         true, &other},
        {"a message box",
         [](Presenting& p) {
             close_box_later(L"PresentInFlight", p.backend->presenter());
             host::DialogRequest request;
             request.type = MB_OK;
             request.caption = "PresentInFlight";
             request.text = "box";
             p.backend->show_dialog(p.hwnd, request);
             EXPECT_EQ(g_puts_when_box_appeared, 1) << "the box came before the frame";
         },
         1, true, &frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Presenting p(true);
        ASSERT_NE(p.native, nullptr);
        std::vector<std::uint32_t> want;
        if (c.shows != nullptr) want = win32test::as_the_system_shows(p.native, c.shows->data());
        win32test::put_dib16(p.native, before.data());
        p.backend->present_async(p.hwnd, frame.data(), kWidth, kHeight);
        EXPECT_TRUE(p.backend->presenter().busy());
        c.act(p);
        EXPECT_FALSE(p.backend->presenter().busy());
        EXPECT_EQ(p.backend->presenter().frames_put(), static_cast<std::uint32_t>(c.puts));
        if (c.window_remains) {
            EXPECT_EQ(win32test::first_difference(win32test::read_client(p.native), want), -1);
            host::destroy_window(p.hwnd);
        }
    }
}

// A plain window of the system's, for the presenter on its own.
struct PlainWindow {
    PlainWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DibPresenterPlain";
        RegisterClassW(&wc);
        native = CreateWindowExW(0, wc.lpszClassName, L"plain", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                 kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~PlainWindow() {
        if (native != nullptr) DestroyWindow(native);
    }
    ::HWND native = nullptr;
};

TEST(DibPresenter, EndingItPutsTheFrameInFlight) {
    PlainWindow w;
    ASSERT_NE(w.native, nullptr);
    const std::vector<std::uint16_t> frame = picture(7);
    const std::vector<std::uint32_t> want = win32test::as_the_system_shows(w.native, frame.data());
    const std::vector<std::uint16_t> before = picture(2);
    win32test::put_dib16(w.native, before.data());
    {
        host::DibPresenter presenter(true);
        presenter.start(w.native, frame.data(), kWidth, kHeight);
        EXPECT_TRUE(presenter.busy());
    }
    EXPECT_EQ(win32test::first_difference(win32test::read_client(w.native), want), -1);
}

}  // namespace
