// The processes that put this program's window on the screen on Windows, found the way the
// system tells them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Whether the program runs under the compatibility layer on Linux.
bool under_compatibility_layer();

// The processes that put this program's window on the screen, and their name in a run's
// description.
struct DisplayServers {
    // On Windows the desktop window manager of this program's session. Under the compatibility
    // layer its own server (which every window call goes through) and the X server it draws on,
    // by their Linux process numbers. Empty, with the reason in `why_not`, when none can be told.
    std::vector<std::int64_t> pids;
    std::string why_not;
    // What was found: "dwm.exe (desktop window manager)", "wineserver and the X server"; "none"
    // where the session runs none; "unknown" where the system does not say.
    std::string name;
};
DisplayServers find_display_servers();

// The desktop window manager's description name from its executable's name ("dwm.exe").
std::string window_manager_name(const std::string& exe);
// The name of the layer's server and the X server by which of them were found.
std::string layer_servers_name(bool server, bool x);

// The process numbered in the X server's lock file text ("  1234\n"); 0 when it names none.
std::int64_t x_lock_pid(const std::string& text);
// The display number of a local X display name (":1", ":1.0", "unix:1"); -1 for any other
// (a display over TCP has no lock file here).
int local_x_display(const std::string& name);

}  // namespace host
