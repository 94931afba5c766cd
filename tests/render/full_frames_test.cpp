// Frames of a full-frame loop reach the window whole, once each and in order, whether the
// backend presents in the background or not. The backend here reads a handed-on frame only when
// it finishes it, as a converting thread would, so a buffer drawn into too early shows up as a
// wrong frame number.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "render/back_buffer.h"
#include "render/present.h"

namespace {

constexpr std::uint32_t kTorn = 0xFFFFFFFFu;

// The frame number a picture carries in every pixel, kTorn when its pixels disagree.
std::uint32_t stamp_of(const std::uint16_t* pixels) {
    const std::size_t n = std::size_t(kScreenWidth) * kScreenHeight;
    for (std::size_t i = 1; i < n; ++i) {
        if (pixels[i] != pixels[0]) return kTorn;
    }
    return pixels[0];
}

class LateReadingBackend : public host::HeadlessBackend {
  public:
    bool background = true;
    std::vector<std::uint32_t> shown;  // frame numbers in the order they reached the window

    void present(host::HWND hwnd, const std::uint16_t* pixels, int width, int height) override {
        finish_present();
        shown.push_back(stamp_of(pixels));
        HeadlessBackend::present(hwnd, pixels, width, height);
    }
    void present_async(host::HWND hwnd, const std::uint16_t* pixels, int width,
                       int height) override {
        if (!background) {
            present(hwnd, pixels, width, height);
            return;
        }
        finish_present();
        pending_ = pixels;
    }
    void finish_present() override {
        if (pending_ == nullptr) return;
        shown.push_back(stamp_of(pending_));
        pending_ = nullptr;
    }
    bool presents_in_background() override { return background; }

  private:
    const std::uint16_t* pending_ = nullptr;
};

host::LRESULT quiet_proc(host::HWND hwnd, std::uint32_t message, host::WPARAM w, host::LPARAM l) {
    return host::def_window_proc(hwnd, message, w, l);
}

class FullFrames : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        backend_.background = GetParam();
        host::set_backend(&backend_);
        host::reset();
        host::WNDCLASSEX wc;
        wc.lpfnWndProc = quiet_proc;
        wc.lpszClassName = "FullFrames";
        ASSERT_NE(host::register_class(wc), 0);
        hwnd_ = host::create_window(0, "FullFrames", "t", host::WS_POPUP, 0, 0, 800, 600, nullptr,
                                    nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_EQ(create_back_buffer(bb_), static_cast<int>(kBackBufferBytes));
        surface_of_back_buffer(bb_, g_back_buffer_surface);
    }
    void TearDown() override {
        bring_back_last_frame(bb_);
        free_back_buffer(bb_);
        g_back_buffer_surface = Surface{};
        host::reset();
        host::set_backend(nullptr);
    }
    // Draws as the program does, through the process-wide surface.
    static void draw(std::uint32_t n) {
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x)
                g_back_buffer_surface.pixels[y * kScreenWidth + x] = static_cast<std::uint16_t>(n);
        }
    }
    static std::vector<std::uint32_t> one_to(std::uint32_t n) {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 1; i <= n; ++i) v.push_back(i);
        return v;
    }

    LateReadingBackend backend_;
    host::HWND hwnd_ = nullptr;
    BackBuffer bb_;
};

TEST_P(FullFrames, EveryFrameOnceInOrderAndNoLaterThanTheFrameAfterNext) {
    constexpr std::uint32_t kFrames = 40;
    for (std::uint32_t n = 1; n <= kFrames; ++n) {
        draw(n);
        present_full_frame_to_window(hwnd_, bb_);
        // Frame n-1 is on the window before frame n+1 is drawn.
        ASSERT_GE(backend_.shown.size(), n - 1) << "after frame " << n;
        ASSERT_LE(backend_.shown.size(), n) << "after frame " << n;
        if (!GetParam()) {
            EXPECT_EQ(backend_.shown.size(), n) << "one after the other: shown at once";
        }
    }
    bring_back_last_frame(bb_);
    EXPECT_EQ(backend_.shown, one_to(kFrames));
    // The back buffer holds the last frame again, and drawing goes to it.
    EXPECT_EQ(stamp_of(bb_.pixels), kFrames);
    EXPECT_EQ(g_back_buffer_surface.pixels, bb_.pixels);
}

TEST_P(FullFrames, RepaintMidLoopShowsTheLatestFrame) {
    for (std::uint32_t n = 1; n <= 5; ++n) {
        draw(n);
        present_full_frame_to_window(hwnd_, bb_);
    }
    host::HDC dc = host::get_dc(hwnd_);
    paint_to_dc(bb_, dc);  // an exposed window asks for its picture again
    host::release_dc(hwnd_, dc);
    for (std::uint32_t n = 6; n <= 8; ++n) {
        draw(n);
        present_full_frame_to_window(hwnd_, bb_);
    }
    bring_back_last_frame(bb_);
    const std::vector<std::uint32_t> expected = {1, 2, 3, 4, 5, 5, 6, 7, 8};
    EXPECT_EQ(backend_.shown, expected);
}

TEST_P(FullFrames, OneAfterTheOtherTheBackBufferStaysInPlace) {
    const std::uint16_t* pixels = bb_.pixels;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        draw(n);
        present_full_frame_to_window(hwnd_, bb_);
        if (!GetParam()) {
            EXPECT_EQ(bb_.pixels, pixels);
        }
    }
    bring_back_last_frame(bb_);
    EXPECT_EQ(backend_.shown, one_to(3));
    // Ending twice, or with nothing running, changes nothing.
    bring_back_last_frame(bb_);
    EXPECT_EQ(backend_.shown, one_to(3));
    EXPECT_EQ(stamp_of(bb_.pixels), 3u);
}

// The backend stops presenting in the background mid-loop (the machine got busy) and starts
// again: every frame still once and in order, the frame just drawn never replaced by an older
// one, a repaint shows the latest, and drawing always goes to the buffer presented next.
TEST_P(FullFrames, BackendThatStopsAndStartsPresentingInTheBackgroundMidLoop) {
    std::uint32_t n = 0;
    for (const bool background : {!GetParam(), GetParam(), !GetParam(), GetParam()}) {
        backend_.background = background;
        for (int i = 0; i < 4; ++i) {
            draw(++n);
            present_full_frame_to_window(hwnd_, bb_);
            ASSERT_EQ(g_back_buffer_surface.pixels, bb_.pixels) << "frame " << n;
            if (!background) {
                ASSERT_EQ(backend_.shown.back(), n) << "one after the other: shown at once";
            }
        }
        host::HDC dc = host::get_dc(hwnd_);
        paint_to_dc(bb_, dc);
        host::release_dc(hwnd_, dc);
        EXPECT_EQ(backend_.shown.back(), n) << "a repaint after frame " << n;
        backend_.shown.pop_back();
    }
    bring_back_last_frame(bb_);
    EXPECT_EQ(backend_.shown, one_to(n));
    EXPECT_EQ(stamp_of(bb_.pixels), n);
}

INSTANTIATE_TEST_SUITE_P(Presenting, FullFrames, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? std::string("InTheBackground")
                                               : std::string("OneAfterTheOther");
                         });

}  // namespace
