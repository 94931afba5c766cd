// A fresh process-wide program state on the scripted backend, for tests that drive the window,
// the main loop or the input code in-process.
#pragma once

#include <gtest/gtest.h>

#include "app/input.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "program/entry.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "window/cwind.h"
#include "window/cwind_main.h"

class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host::set_backend(&backend);
        host::reset();
        reset_program_state();
    }

    void TearDown() override {
        reset_program_state();
        host::reset();
        host::set_backend(nullptr);
    }

    // Creates the main window as start-up does, with a back buffer, and makes it active.
    void create_main_window(int screen_width = 1024, int screen_height = 768) {
        backend.set_metrics({screen_width, screen_height, 23, 32});
        ASSERT_EQ(prepare_back_buffer(), 0);
        wc = host::WNDCLASSEX{};
        wc.lpszClassName = "test main window";
        ASSERT_EQ(open_main_window(wc, "title"), 0);
        pump();
    }

    // Dispatches everything pending, as the main loop does between frames.
    void pump() {
        host::MSG m;
        while (host::peek_message(&m, false) && m.message != host::WM_QUIT) {
            host::peek_message(&m, true);
            host::dispatch_message(m);
        }
    }

    void send(std::uint32_t message, host::WPARAM w = 0, host::LPARAM l = 0) {
        host::send_message(g_main_window.window, message, w, l);
    }

    host::HeadlessBackend backend;
    host::WNDCLASSEX wc;
};
