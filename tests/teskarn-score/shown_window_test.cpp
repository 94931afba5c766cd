// The window check against a real SDL window on the offscreen driver: read back through the
// desktop layer, the picture a correct backend shows matches the back buffer, and the picture
// of a backend that shows it shifted by one pixel does not.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(ShownWindow, ReadsBackAnSdlWindow) {
    GTEST_SKIP() << "the SDL backend is Linux's; the Win32 read-back is run by teskarn-score.exe "
                    "under Wine";
}
#else
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/desktop.h"
#include "host/host.h"
#include "host/sdl/sdl_backend.h"
#include "pass_checks.h"

namespace {

// Shows every frame one pixel to the right, black coming in at the left edge.
class ShiftingBackend : public host::SdlBackend {
  public:
    void present(host::HWND hwnd, const std::uint16_t* pixels, int width, int height) override {
        shifted_.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::uint16_t* row = shifted_.data() + static_cast<std::size_t>(y) * width;
            for (int x = width - 1; x > 0; --x) row[x] = row[x - 1];
            row[0] = 0;
        }
        SdlBackend::present(hwnd, shifted_.data(), width, height);
    }

  private:
    std::vector<std::uint16_t> shifted_;
};

host::LRESULT quiet_proc(host::HWND hwnd, std::uint32_t message, host::WPARAM w, host::LPARAM l) {
    return host::def_window_proc(hwnd, message, w, l);
}

PictureDifference shown_against_drawn(std::unique_ptr<host::SdlBackend> backend) {
    host::reset();
    EXPECT_TRUE(backend->ok()) << backend->error();
    host::set_backend(backend.get());
    host::WNDCLASSEX wc;
    wc.lpfnWndProc = quiet_proc;
    wc.lpszClassName = "ShownWindow";
    EXPECT_NE(host::register_class(wc), 0);
    host::HWND hwnd =
        host::create_window(0, "ShownWindow", "t", host::WS_POPUP, 0, 0, 64, 32, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    // Neighbours differ in every channel, so a shift by one pixel shows everywhere.
    std::vector<std::uint16_t> picture(64 * 32);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint16_t>((i * 0x0C63 + (i / 64) * 0x1084 + 0x0421) & 0x7FFF);
    backend->present(hwnd, picture.data(), 64, 32);
    const host::ShownPixels shown = host::read_shown_pixels(*backend, hwnd);
    EXPECT_EQ(shown.error, "");
    EXPECT_EQ(shown.method, "the window surface");
    const PictureDifference d =
        compare_shown(picture.data(), 64, 32, shown.argb.data(), shown.width, shown.height);
    host::destroy_window(hwnd);
    host::reset();
    host::set_backend(nullptr);
    return d;
}

TEST(ShownWindow, ACorrectBackendPassesAndAShiftingOneFails) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const PictureDifference right = shown_against_drawn(std::make_unique<host::SdlBackend>());
    EXPECT_EQ(right.compared, 64u * 32u);
    EXPECT_EQ(right.differing, 0u);
    const PictureDifference shifted = shown_against_drawn(std::make_unique<ShiftingBackend>());
    EXPECT_EQ(shifted.differing, 64u * 32u);
    EXPECT_EQ(shifted.first_x, 0);
    EXPECT_EQ(shifted.first_y, 0);
}

}  // namespace
#endif
