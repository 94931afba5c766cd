// A backend that does nothing: no windows, no clock, no events, no sound, dialogs answered OK.
// Tools and tests derive from it and override only the services they use.
#pragma once

#include <cstdint>
#include <string>

#include "host/backend.h"

namespace host {

class QuietBackend : public Backend {
  public:
    std::uint32_t now_ms() override { return 0; }
    void sleep_ms(std::uint32_t) override {}
    void present(HWND, const std::uint16_t*, int, int) override {}
    int show_dialog(HWND, const DialogRequest&) override { return IDOK; }
    ScreenMetrics screen_metrics() override { return {}; }
    POINT cursor_position() override { return {}; }
    POINT client_origin(HWND) override { return {}; }
    void stop_text_input(HWND) override {}
    std::uint64_t free_disk_bytes() override { return 0; }
    std::string executable_path() override { return {}; }
    bool swap_mouse_buttons(bool) override { return false; }
    bool open_audio() override { return false; }
    void close_audio() override {}
    std::string lock_folder() override { return {}; }
};

}  // namespace host
