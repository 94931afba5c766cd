// A real SDL backend on the offscreen video driver, installed as the host's backend with one
// window class registered: real windows, presentation and events without a display.
#pragma once

#include <stdlib.h>

#include <memory>

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/sdl/sdl_backend.h"

namespace sdltest {

inline host::LRESULT quiet_proc(host::HWND hwnd, std::uint32_t message, host::WPARAM w,
                                host::LPARAM l) {
    return host::def_window_proc(hwnd, message, w, l);
}

// Call from SetUp (ASSERT_* inside); the class name is registered for create_window.
inline void start_offscreen(std::unique_ptr<host::SdlBackend>& backend, const char* class_name) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    host::reset();
    backend = std::make_unique<host::SdlBackend>();
    ASSERT_TRUE(backend->ok()) << backend->error();
    host::set_backend(backend.get());
    host::WNDCLASSEX wc;
    wc.lpfnWndProc = quiet_proc;
    wc.lpszClassName = class_name;
    ASSERT_NE(host::register_class(wc), 0);
}

inline void stop_offscreen(std::unique_ptr<host::SdlBackend>& backend) {
    host::reset();
    backend.reset();
}

}  // namespace sdltest
