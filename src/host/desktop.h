// The platform's desktop backend (a real window on the user's screen) and the few facts about
// the platform that the tools report. The platform's backend folder implements these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/backend.h"

namespace host {

struct DesktopHooks {
    // Receives every remark of the program (Backend::note) when set.
    std::function<void(const std::string& what, const std::string& detail)> note;
    // When set, answers the program's dialogs instead of showing them.
    std::function<int(const DialogRequest& request)> dialog;
};

struct DesktopOptions {
    DesktopHooks hooks;
    // Without a display, measure on an invisible one where the platform has one.
    bool offscreen_fallback = false;
};

struct DesktopStart {
    std::unique_ptr<Backend> backend;  // null when no window can be opened
    std::string error;                 // why not
    std::string remark;                // a fallback that was taken, for the user
};

DesktopStart create_desktop_backend(const DesktopOptions& options);

// Whether a run's frames are converted on a second thread while the next one is drawn: never,
// always, or frame by frame wherever the run measures that faster.
enum class PresentThreadUse { off, always, where_faster };

struct DesktopInfo {
    std::string platform;  // the window system and its version
    std::string driver;    // the video driver in use
    // The display server as it names itself ("The X.Org Foundation 12101007"); empty where it
    // does not say.
    std::string display_server;
    std::string window_manager;  // empty where there is none or it gives no name
    ScreenMetrics screen;
    std::string present_path;  // how frames reach the window, without the thread
    PresentThreadUse present_thread = PresentThreadUse::off;
};
// `backend` is one that create_desktop_backend made.
DesktopInfo desktop_info(Backend& backend, HWND window);

// The window's client area as the display shows it now, read back from the display itself
// (not from the program's own copy), as 0xAARRGGBB top-down.
struct ShownPixels {
    std::vector<std::uint32_t> argb;
    int width = 0;
    int height = 0;
    std::string method;  // how it was read ("XGetImage", "BitBlt", ...)
    std::string error;   // why it could not be read; then argb is empty
};
ShownPixels read_shown_pixels(Backend& backend, HWND window);

}  // namespace host
