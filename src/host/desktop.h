// The platform's desktop backend (a real window on the user's screen) and the few facts about
// the platform that the tools report. The platform's backend folder implements these.
#pragma once

#include <functional>
#include <memory>
#include <string>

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

struct DesktopInfo {
    std::string platform;   // the window system and its version
    std::string driver;     // the video driver in use
    std::string presenter;  // how frames reach the window
};
// `backend` is one that create_desktop_backend made.
DesktopInfo desktop_info(Backend& backend, HWND window);

}  // namespace host
