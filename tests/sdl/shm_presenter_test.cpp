// Frames through our own shared-memory images on a private X server, read back from the server:
// the same pixels as SDL's window surface, the last frame handed over on the window whenever the
// program settles (a read-back, a dialog), SDL's window surface where the server has no MIT-SHM,
// and no segment left behind. ThreadSanitizer runs this file (make test-tsan).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/pixel_convert.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/x11_display.h"
#include "host/sdl/x11_shm_presenter.h"
#include "support/private_x_server.h"
#include "support/sdl_offscreen.h"

// Last: its macros (None, Bool, Status) would change the names of the headers above.
#include <X11/Xlib.h>

namespace host {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr const char* kClass = "ShmPresenterTest";

// Every pixel differs from its neighbours and from the frame before, so a frame shown late,
// from the wrong image or not at all shows.
std::vector<std::uint16_t> picture(int n) {
    std::vector<std::uint16_t> p(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint16_t>(i * 37 + i / kWidth * 1031 + n * 4099) & 0x7FFF;
    return p;
}

std::vector<std::uint32_t> as_converted(const std::vector<std::uint16_t>& p) {
    std::vector<std::uint32_t> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        out[i] = rgb555_to_rgb32(p[i], Rgb32Order::argb8888) & 0xFFFFFF;
    return out;
}

// The window as the X server has it, without settling anything first: RGB only.
std::vector<std::uint32_t> on_server(SdlBackend& backend, HWND hwnd) {
    std::vector<std::uint32_t> argb;
    std::string error;
    if (!x11_read_window(backend.native_window(hwnd), kWidth, kHeight, argb, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    for (std::uint32_t& p : argb) p &= 0xFFFFFF;
    return argb;
}

// Shared-memory segments this process made: their modes, octal as the kernel lists them.
std::vector<unsigned> own_segments() {
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line);  // the heading
    std::vector<unsigned> modes;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        std::string mode;
        if (fields >> key >> id >> mode >> size >> creator && creator == getpid())
            modes.push_back(static_cast<unsigned>(std::stoul(mode, nullptr, 8)));
    }
    return modes;
}
constexpr unsigned kMarkedForRemoval = 01000;  // SHM_DEST

class OnPrivateX : public ::testing::Test {
  protected:
    void start(const std::vector<std::string>& server_args = {}) {
        server_ = std::make_unique<sdltest::PrivateXServer>(server_args);
        ASSERT_TRUE(server_->ok()) << "cannot start Xvfb";
        unsetenv("TESKARN_PRESENT");
        host::reset();
        backend_ = std::make_unique<SdlBackend>();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        ASSERT_EQ(backend_->video_driver(), "x11");
        host::set_backend(backend_.get());
        WNDCLASSEX wc;
        wc.lpfnWndProc = sdltest::quiet_proc;
        wc.lpszClassName = kClass;
        ASSERT_NE(register_class(wc), 0);
    }
    // A shown window at `x`; TESKARN_PRESENT as `present` while it is made (null: unset).
    HWND window(int x, const char* present = nullptr) {
        if (present != nullptr) setenv("TESKARN_PRESENT", present, 1);
        HWND hwnd = create_window(0, kClass, "t", WS_POPUP | WS_VISIBLE, x, 0, kWidth, kHeight,
                                  nullptr, nullptr);
        unsetenv("TESKARN_PRESENT");
        EXPECT_NE(hwnd, nullptr);
        for (int i = 0; i < 10; ++i) backend_->pump_events();
        return hwnd;
    }
    // A presenter of the test's own on `hwnd`'s window, beside the backend's.
    std::unique_ptr<X11ShmPresenter> presenter_on(HWND hwnd) {
        std::string why;
        auto p = X11ShmPresenter::open(backend_->native_window(hwnd), kWidth, kHeight, &why);
        EXPECT_NE(p, nullptr) << why;
        return p;
    }
    void TearDown() override {
        host::reset();
        backend_.reset();
        server_.reset();
        unsetenv("TESKARN_PRESENT");
    }
    std::unique_ptr<sdltest::PrivateXServer> server_;
    std::unique_ptr<SdlBackend> backend_;
};

using Use = SdlBackend::PresentThread;

class ShmPresenterFrames : public OnPrivateX, public ::testing::WithParamInterface<Use> {};

// Two windows side by side, one on each presenter, given the same frames: the server has the
// same pixels in both, those of the frame handed over last, whichever frame of the two images
// that was.
TEST_P(ShmPresenterFrames, SameOnTheServerAsTheWindowSurfaceFrameAfterFrame) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND shm = window(0);
    HWND surface = window(kWidth + 16, "surface");
    ASSERT_EQ(backend_->presenter_name(shm), "X shared memory");
    ASSERT_EQ(backend_->presenter_name(surface), "window surface");
    backend_->set_present_thread(GetParam());
    // Runs of 1, 2 and 3 frames between settlings: the last frame is then in either image.
    int n = 0;
    for (const int run : {1, 2, 3, 1, 3, 2}) {
        // Each frame is read until the next is handed over: all of the run kept.
        std::vector<std::vector<std::uint16_t>> frames;
        for (int i = 0; i < run; ++i) {
            frames.push_back(picture(++n));
            backend_->present_async(shm, frames.back().data(), kWidth, kHeight);
            backend_->present_async(surface, frames.back().data(), kWidth, kHeight);
        }
        backend_->finish_present();
        const std::vector<std::uint32_t> want = as_converted(frames.back());
        EXPECT_TRUE(on_server(*backend_, shm) == want) << "frame " << n;
        EXPECT_TRUE(on_server(*backend_, surface) == want) << "frame " << n;
        std::vector<std::uint32_t> read = backend_->read_client_pixels(shm);
        for (std::uint32_t& p : read) p &= 0xFFFFFF;
        EXPECT_TRUE(read == want) << "frame " << n << " read from our image";
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ShmPresenterFrames, ::testing::Values(Use::off, Use::on),
                         [](const auto& info) {
                             return std::string(info.param == Use::on ? "Thread" : "Sequential");
                         });

TEST_F(OnPrivateX, ShmPresenterFallsBackToTheWindowSurfaceWithoutMitShm) {
    ASSERT_NO_FATAL_FAILURE(start({"-extension", "MIT-SHM"}));
    HWND hwnd = window(0);
    EXPECT_EQ(backend_->presenter_name(hwnd), "window surface");
    EXPECT_TRUE(own_segments().empty());
    backend_->set_present_thread(Use::on);
    const std::vector<std::uint16_t> frame = picture(7);
    backend_->present_async(hwnd, frame.data(), kWidth, kHeight);
    backend_->finish_present();
    EXPECT_TRUE(on_server(*backend_, hwnd) == as_converted(frame));
}

// The frame in flight is on the window before a dialog shows, with nothing settling it since.
// The box itself is not shown (with DISPLAY unset only its text is written out): the frame must
// already be on the window when the box would appear.
TEST_F(OnPrivateX, ShmPresenterShowsTheLastFrameBeforeADialog) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND hwnd = window(0);
    ASSERT_EQ(backend_->presenter_name(hwnd), "X shared memory");
    backend_->set_present_thread(Use::on);
    const std::vector<std::uint16_t> frame = picture(3);
    backend_->present_async(hwnd, frame.data(), kWidth, kHeight);
    DialogRequest request;
    request.type = MB_OK;
    request.caption = "ShmDialog";
    request.text = "ok";
    unsetenv("DISPLAY");
    const int answer = backend_->show_dialog(hwnd, request);
    setenv("DISPLAY", server_->display().c_str(), 1);
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(on_server(*backend_, hwnd) == as_converted(frame));
}

// The segments are marked for removal as soon as the server has them (so that no way of ending
// leaves them behind), and gone with the window.
TEST_F(OnPrivateX, ShmPresenterLeavesNoSegmentBehind) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(own_segments().empty());
    HWND hwnd = window(0);
    ASSERT_EQ(backend_->presenter_name(hwnd), "X shared memory");
    const std::vector<unsigned> modes = own_segments();
    EXPECT_EQ(modes.size(), 2u);
    for (const unsigned mode : modes) {
        EXPECT_NE(mode & kMarkedForRemoval, 0u) << std::oct << mode;
        EXPECT_EQ(mode & 0777, 0600u) << std::oct << mode;
    }
    destroy_window(hwnd);
    EXPECT_TRUE(own_segments().empty());
}

// The presenter itself: the two images in turn, and none for a window that is not on an X
// server.
TEST_F(OnPrivateX, ShmPresenterHandsOutItsTwoImagesInTurn) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto presenter = presenter_on(window(0));
    ASSERT_NE(presenter, nullptr);
    const ShmImage first = presenter->begin();
    presenter->put();
    const ShmImage second = presenter->begin();
    presenter->put();
    const ShmImage third = presenter->begin();
    EXPECT_NE(first.pixels, second.pixels);
    EXPECT_EQ(first.pixels, third.pixels);
    EXPECT_EQ(presenter->shown().pixels, second.pixels);
    EXPECT_GE(first.pitch, kWidth * 4);
}

// An image goes back to the program only once the server has copied it: while another client
// holds the server (a grab), the server copies nothing and the third frame's image, the first
// one's, is not handed out; once the grab ends it is.
TEST_F(OnPrivateX, ShmPresenterReusesAnImageOnlyOnceTheServerHasCopiedIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto presenter = presenter_on(window(0));
    ASSERT_NE(presenter, nullptr);
    presenter->settle();
    Display* other = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(other, nullptr);
    XGrabServer(other);
    XSync(other, False);
    const ShmImage first = presenter->begin();
    presenter->put();
    presenter->begin();
    presenter->put();
    auto third = std::async(std::launch::async, [&] { return presenter->begin(); });
    // Well inside the presenter's own limit of waiting for an answer (2 s).
    constexpr auto kHeld = std::chrono::milliseconds(300);
    EXPECT_EQ(third.wait_for(kHeld), std::future_status::timeout)
        << "the first image came back while the server could not have copied it";
    XUngrabServer(other);
    XSync(other, False);
    ASSERT_EQ(third.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(third.get().pixels, first.pixels);
    XCloseDisplay(other);
}

// On a busy machine a frame that goes one after the other waits for the server before the next
// is drawn; on a free one it does not.
TEST_F(OnPrivateX, ShmPresenterWaitsForEachFrameOnlyOnABusyMachine) {
    ASSERT_NO_FATAL_FAILURE(start());
    HWND hwnd = window(0);
    ASSERT_EQ(backend_->presenter_name(hwnd), "X shared memory");
    backend_->finish_present();
    const std::vector<std::uint16_t> frame = picture(5);
    struct Case {
        double free_processors;
        int unanswered;
    };
    for (const Case c : {Case{8.0, 1}, Case{0.5, 0}}) {
        backend_->use_present_chooser(PresentChooser([c] { return c.free_processors; }));
        backend_->present_async(hwnd, frame.data(), kWidth, kHeight);  // the chooser asks
        backend_->finish_present();
        backend_->present(hwnd, frame.data(), kWidth, kHeight);
        EXPECT_EQ(backend_->frames_unanswered(hwnd), c.unanswered)
            << c.free_processors << " processors free";
        backend_->finish_present();
    }
}

// By default the thread is tried only where the machine has a processor for it beside the
// drawing thread and, on X, beside the server that copies every frame.
TEST_F(OnPrivateX, ThePresentThreadIsTriedOnlyWithAProcessorForEachWorker) {
    const char* asked = std::getenv("TESKARN_PRESENT_THREADS");
    const std::string saved = asked != nullptr ? asked : "";
    unsetenv("TESKARN_PRESENT_THREADS");
    ASSERT_NO_FATAL_FAILURE(start());
    const int processors = SDL_GetCPUCount();
    EXPECT_EQ(backend_->present_thread(), processors >= 3 ? Use::chosen : Use::off)
        << processors << " processors, on X";
    host::reset();
    backend_.reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    backend_ = std::make_unique<SdlBackend>();
    ASSERT_TRUE(backend_->ok()) << backend_->error();
    EXPECT_EQ(backend_->present_thread(), processors >= 2 ? Use::chosen : Use::off)
        << processors << " processors, offscreen";
    unsetenv("SDL_VIDEODRIVER");
    if (asked != nullptr) setenv("TESKARN_PRESENT_THREADS", saved.c_str(), 1);
}

TEST(ShmPresenterOffscreen, NoPresenterForAWindowOffTheServer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlSubsystems sdl;
    ASSERT_TRUE(sdl.init(SDL_INIT_VIDEO));
    SdlWindowPtr w(SDL_CreateWindow("t", 0, 0, 64, 64, SDL_WINDOW_HIDDEN));
    ASSERT_NE(w, nullptr);
    std::string why;
    EXPECT_EQ(X11ShmPresenter::open(w.get(), 64, 64, &why), nullptr);
    EXPECT_EQ(why, "the window is not on an X server");
}

}  // namespace
}  // namespace host
