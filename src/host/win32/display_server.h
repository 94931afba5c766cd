// The processes that put this program's window on the screen on Windows, found the way the
// system tells them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Whether the program runs under the compatibility layer on Linux.
bool under_compatibility_layer();

// On Windows the desktop window manager of this program's session. Under the compatibility
// layer its own server (which every window call goes through) and the X server it draws on,
// by their Linux process numbers. Empty, with the reason in `why_not`, when none can be told.
std::vector<std::int64_t> find_display_servers(std::string& why_not);

// The process numbered in the X server's lock file text ("  1234\n"); 0 when it names none.
std::int64_t x_lock_pid(const std::string& text);
// The display number of a local X display name (":1", ":1.0", "unix:1"); -1 for any other
// (a display over TCP has no lock file here).
int local_x_display(const std::string& name);

}  // namespace host
