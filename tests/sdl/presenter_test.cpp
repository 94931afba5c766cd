// Every way the SDL backend can put frames on a window shows the back buffer exactly, unscaled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"

#if defined(__SANITIZE_ADDRESS__)
#define PRESENTER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRESENTER_TEST_ASAN 1
#endif
#endif
#ifndef PRESENTER_TEST_ASAN
#define PRESENTER_TEST_ASAN 0
#endif

#include "support/sdl_offscreen.h"

namespace host {
namespace {

struct PresenterCase {
    const char* request;   // TESKARN_PRESENT, null for unset
    const char* expected;  // presenter_name
};

class Presenters : public ::testing::TestWithParam<PresenterCase> {
  protected:
    void SetUp() override {
        const std::string request = GetParam().request ? GetParam().request : "";
        if (PRESENTER_TEST_ASAN && request.rfind("opengl", 0) == 0) {
            // Mesa's GL drivers leak at unload, in modules LeakSanitizer can no longer name;
            // these presenters are checked in the normal build.
            GTEST_SKIP() << "GL presenters are not run under LeakSanitizer";
        }
        if (GetParam().request != nullptr) {
            setenv("TESKARN_PRESENT", GetParam().request, 1);
        } else {
            unsetenv("TESKARN_PRESENT");
        }
        sdltest::start_offscreen(backend_, "PresenterTest");
    }
    void TearDown() override {
        sdltest::stop_offscreen(backend_);
        unsetenv("TESKARN_PRESENT");
    }
    std::unique_ptr<SdlBackend> backend_;
};

TEST_P(Presenters, FramesLandOneToOneAndReplaceEachOther) {
    HWND hwnd = create_window(0, "PresenterTest", "t", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(backend_->presenter_name(hwnd), GetParam().expected);
    // A new window shows black until the first frame.
    const std::vector<std::uint32_t> blank = backend_->read_client_pixels(hwnd);
    ASSERT_EQ(blank.size(), 800u * 600u);
    EXPECT_EQ(blank[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(blank[800 * 600 - 1] & 0xFFFFFF, 0u);
    // Neighbours all differ, so a shift, a flip or a scale shows; the top bit is noise to ignore.
    std::vector<std::uint16_t> frame(800 * 600);
    for (int i = 0; i < 800 * 600; ++i)
        frame[i] = static_cast<std::uint16_t>((i * 37 + i / 800 * 1031) | 0x8000);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            for (auto& p : frame) p ^= 0x7FFF;
        }
        backend_->present(hwnd, frame.data(), 800, 600);
        const std::vector<std::uint32_t> shown = backend_->read_client_pixels(hwnd);
        ASSERT_EQ(shown.size(), frame.size());
        int wrong = 0;
        for (int i = 0; i < 800 * 600; ++i) {
            const std::uint32_t want = rgb555_to_rgb32(frame[i], Rgb32Order::argb8888) & 0xFFFFFF;
            if ((shown[i] & 0xFFFFFF) != want && ++wrong <= 3) {
                ADD_FAILURE() << "pixel (" << i % 800 << ", " << i / 800 << ") is " << std::hex
                              << shown[i] << ", expected " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Presenters,
                         ::testing::Values(PresenterCase{nullptr, "window surface"},
                                           PresenterCase{"surface", "window surface"},
                                           PresenterCase{"software", "software"},
                                           PresenterCase{"opengl", "opengl"},
                                           PresenterCase{"no-such-renderer", "window surface"}),
                         [](const auto& info) {
                             std::string n = info.param.request ? info.param.request : "unset";
                             for (auto& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace host
