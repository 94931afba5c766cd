// The program's main window on Windows and its input snapshot: the button state the snapshot
// reads is the system's, also for a button let go outside the window.
#include "app/input.h"
#include "core/message_pump.h"
#include "host/host.h"
#include "host/win32/win32_backend.h"
#include "win32/system_input.h"
#include "window/cwind_main.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned long kLeftDown = 0x0002;  // MOUSEEVENTF_LEFTDOWN
constexpr unsigned long kLeftUp = 0x0004;    // MOUSEEVENTF_LEFTUP

// The program's loop for a while, so that the system's own deliveries arrive too.
void run_loop() {
    for (int round = 0; round < 10; ++round) {
        (void)drain_messages();
        host::sleep(20);
    }
}

TEST(NativeButtonState, ButtonLetGoOutsideTheWindowReadsUpAtTheNextSnapshot) {
    host::reset();
    host::Win32Backend backend;
    ASSERT_TRUE(backend.ok()) << backend.error();
    host::set_backend(&backend);
    OtherThreadWindow other;
    bring_to_front(other.get());
    run_loop();

    g_main_window.reset();
    host::WNDCLASSEX description;
    description.lpszClassName = "main window test";
    ASSERT_EQ(g_main_window.CreateMain(description, "main", 200, 100, 800, 600, 0), 0);
    HWND__* native = backend.native_window(g_main_window.window);
    ASSERT_NE(native, nullptr);
    for (int i = 0; i < 20 && !(g_main_window.window_flags & CWindMain::kActive); ++i) {
        bring_to_front(native);
        run_loop();
    }
    ASSERT_NE(g_main_window.window_flags & CWindMain::kActive, 0u) << "the window is not active";

    const auto [x, y] = client_origin(native);
    move_pointer(x + 300, y + 200);
    buttons({kLeftDown});
    run_loop();
    take_input_snapshot();
    EXPECT_NE(g_input.buttons & kInputLeft, 0) << "pressed in the window";
    take_input_snapshot();
    EXPECT_NE(g_input.buttons & kInputLeft, 0) << "still held";

    // Out of the window, left of it, and let go there.
    move_pointer(x - 100, y + 200);
    run_loop();
    buttons({kLeftUp});
    run_loop();
    take_input_snapshot();
    EXPECT_EQ(g_input.buttons & kInputLeft, 0) << "let go outside the window";

    g_main_window.reset();
    empty_queue();  // the quit message the main window's destruction posted
    host::reset();
    host::set_backend(nullptr);
}

}  // namespace
