/*
 * Finds the process id of the display server behind SDL's current video driver. It opens a fresh
 * local-socket connection to the same display and asks the kernel for the peer's pid. X11 goes
 * through a new Xlib connection; Wayland uses a socket connected directly to the compositor's
 * path. Each failure returns 0 and leaves its reason in why_not.
 */
#include "host/sdl/display_server.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/system_info.h"

#ifdef TESKARN_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace host {
namespace {

std::int64_t x11_server(std::string& why_not) {
#ifdef TESKARN_HAVE_X11
    // A connection of our own to the same display: its peer is the server SDL's connection
    // talks to, and no window is needed for it.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        why_not = "cannot connect to the X display";
        return 0;
    }
    // ConnectionNumber is the Xlib connection's socket, so the pid has to be read before
    // XCloseDisplay closes it.
    const std::int64_t pid = socket_peer_pid(ConnectionNumber(display));
    XCloseDisplay(display);
    if (pid == 0)
        why_not = "the X display is not reached through a local socket that names its server";
    return pid;
#else
    why_not = "built without X11";
    return 0;
#endif
}

std::int64_t wayland_compositor(std::string& why_not) {
    const std::string path =
        wayland_socket_path(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    sockaddr_un address{};
    // sun_path must hold the path and its terminator, so a path as long as sun_path or longer is
    // refused rather than cut.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        why_not = "no Wayland socket to connect to";
        return 0;
    }
    address.sun_family = AF_UNIX;
    // The copy includes the terminator (size + 1), which the length check leaves room for.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why_not = "cannot make a socket";
        return 0;
    }
    std::int64_t pid = 0;
    // A refused connection leaves pid at 0, so it gets the same reason as a peer that is not
    // named.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        pid = socket_peer_pid(fd);
    close(fd);
    if (pid == 0) why_not = "the compositor's socket " + path + " does not name its process";
    return pid;
}

}  // namespace

std::string wayland_socket_path(const char* name, const char* runtime_dir) {
    // An unset or empty WAYLAND_DISPLAY means "wayland-0"; for example, runtime dir /run/user/1000
    // gives /run/user/1000/wayland-0.
    const std::string display = name != nullptr && name[0] != '\0' ? name : "wayland-0";
    // An absolute name is used as it is, and needs no runtime dir.
    if (display[0] == '/') return display;
    if (runtime_dir == nullptr || runtime_dir[0] == '\0') return {};
    return std::string(runtime_dir) + "/" + display;
}

std::int64_t find_display_server(std::string& why_not) {
    // Before SDL's video is up there is no driver, and the reason then reads "(none)".
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name == "x11") return x11_server(why_not);
    if (name == "wayland") return wayland_compositor(why_not);
    why_not = "the video driver " + (name.empty() ? std::string("(none)") : name) +
              " has no display server";
    return 0;
}

}  // namespace host
