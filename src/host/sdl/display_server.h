// The display server this program's windows are shown by, found the way the system tells it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The process at the other end of a fresh connection to the display SDL's video driver uses
// (the X server of DISPLAY, the Wayland compositor of WAYLAND_DISPLAY); 0 when it cannot be
// told (a display over TCP, a peer the system does not name, another driver), with the reason
// in `why_not`. Call after SDL's video is up.
std::int64_t find_display_server(std::string& why_not);

// The Wayland compositor's socket for WAYLAND_DISPLAY `name` (a name inside `runtime_dir`, or
// an absolute path); empty when there is none to connect to.
std::string wayland_socket_path(const char* name, const char* runtime_dir);

}  // namespace host
