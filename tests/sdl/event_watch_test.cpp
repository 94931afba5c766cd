// Between frames the backend looks through SDL's pump only when SDL's X connection holds
// something: what the X server sends still reaches the program at the next turn (a key pressed
// and held, then let go; the window's close), and so does what SDL queues itself and what the
// X library took into its own queue while awaiting a reply on the connection.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdl_backend.h"
#include "support/private_x_server.h"
#include "support/sdl_offscreen.h"

// Last: their macros (None, Bool, Status) would change the names of the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace host {
namespace {

constexpr const char* kClass = "EventWatchTest";
// Generous: on a loaded machine the server may take this long to hand an event on.
constexpr auto kLongest = std::chrono::seconds(2);
// The program's turns for a while, so that the pump has just looked: an event is then seen at
// the next turn only through what tells the pump to look.
constexpr auto kSettle = std::chrono::milliseconds(30);

class EventWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<sdltest::PrivateXServer>();
        ASSERT_TRUE(server_->ok()) << "cannot start Xvfb";
        host::reset();
        backend_ = std::make_unique<SdlBackend>();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
        ASSERT_EQ(backend_->video_driver(), "x11");
        set_backend(backend_.get());
        WNDCLASSEX wc;
        wc.lpfnWndProc = sdltest::quiet_proc;
        wc.lpszClassName = kClass;
        ASSERT_NE(register_class(wc), 0);
        hwnd_ =
            create_window(0, kClass, "t", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(backend_->native_window(hwnd_), &info), SDL_TRUE);
        ours_ = info.info.x11.display;
        window_ = info.info.x11.window;
        sender_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(sender_, nullptr);
        // Mapped, then focused, so that SDL gives its key events to this window.
        turns_for(std::chrono::milliseconds(200));
        XSetInputFocus(sender_, window_, RevertToParent, CurrentTime);
        XSync(sender_, False);
        turns_for(std::chrono::milliseconds(200));
    }
    void TearDown() override {
        if (sender_ != nullptr) XCloseDisplay(sender_);
        host::reset();
        backend_.reset();
        server_.reset();
    }

    // One turn of the program between frames: every message waiting, taken out.
    void turn() {
        MSG m;
        for (int i = 0; i < 64 && peek_message(&m, true); ++i) {
            // Painted by the window's default procedure; the rest only noted (a close handed
            // on would end the window).
            if (m.message == WM_PAINT) {
                dispatch_message(m);
                continue;
            }
            seen_.push_back(m.message);
        }
    }
    void turns_for(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) turn();
        seen_.clear();
    }
    bool seen(std::uint32_t message) const {
        return std::find(seen_.begin(), seen_.end(), message) != seen_.end();
    }
    // Turns until `message` is seen; how many it took, or nothing within kLongest.
    std::optional<int> turns_until(std::uint32_t message) {
        const auto until = std::chrono::steady_clock::now() + kLongest;
        for (int n = 1; std::chrono::steady_clock::now() < until; ++n) {
            turn();
            if (seen(message)) return n;
        }
        return std::nullopt;
    }

    // The server has handed the event on to our connection once the sender's round trip is
    // over: both go out when the server flushes its clients.
    void send_key(int type, KeySym key) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = sender_;
        e.xkey.window = window_;
        e.xkey.root = DefaultRootWindow(sender_);
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(sender_, key);
        XSendEvent(sender_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
        XSync(sender_, False);
    }
    void send_close() {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window_;
        e.xclient.message_type = XInternAtom(sender_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(sender_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(sender_, window_, False, NoEventMask, &e);
        XSync(sender_, False);
    }

    std::unique_ptr<sdltest::PrivateXServer> server_;
    std::unique_ptr<SdlBackend> backend_;
    HWND hwnd_ = nullptr;
    Display* ours_ = nullptr;  // SDL's connection
    Window window_ = 0;
    Display* sender_ = nullptr;
    std::vector<std::uint32_t> seen_;
};

TEST_F(EventWatch, KeyHeldAndLetGoIsSeenAtTheNextTurn) {
    turns_for(kSettle);
    send_key(KeyPress, XK_a);
    turn();
    ASSERT_TRUE(seen(WM_KEYDOWN)) << "the key press waited for a later turn";
    EXPECT_LT(get_async_key_state('A'), 0);
    // Held for 100 ms of turns: still down.
    turns_for(std::chrono::milliseconds(100));
    EXPECT_LT(get_async_key_state('A'), 0);
    send_key(KeyRelease, XK_a);
    turn();
    EXPECT_TRUE(seen(WM_KEYUP)) << "the key's release waited for a later turn";
    EXPECT_EQ(get_async_key_state('A') & 0x8000, 0);
}

TEST_F(EventWatch, WindowsCloseIsSeenAtTheNextTurn) {
    turns_for(kSettle);
    send_close();
    turn();
    EXPECT_TRUE(seen(WM_CLOSE)) << "the close waited for a later turn";
}

TEST_F(EventWatch, WhatSdlQueuedItselfIsSeenAtTheNextTurn) {
    turns_for(kSettle);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(backend_->native_window(hwnd_));
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_B;
    key.key.keysym.sym = SDLK_b;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    turn();
    EXPECT_TRUE(seen(WM_KEYDOWN)) << "SDL's own queue waited for a later turn";
}

// A round trip on SDL's connection reads what the server sent meanwhile into the X library:
// nothing is left on the socket, yet the close still comes through.
TEST_F(EventWatch, EventsReadWhileAwaitingAReplyAreSeen) {
    turns_for(kSettle);
    send_close();
    XSync(ours_, False);
    const bool in_xlib_queue = XEventsQueued(ours_, QueuedAlready) > 0;
    const std::optional<int> turns = turns_until(WM_CLOSE);
    ASSERT_TRUE(turns.has_value()) << "the close was never seen";
    if (in_xlib_queue) {
        EXPECT_EQ(*turns, 1) << "the X library's queue waited for a later turn";
    }
}

}  // namespace
}  // namespace host
