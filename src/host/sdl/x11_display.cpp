/*
 * Reaches an SDL window's X server through the Display and X window that SDL reports for it.
 * x11_facts gives the server's vendor and release, and the window manager's name found through
 * _NET_SUPPORTING_WM_CHECK on the root window. x11_read_window syncs, then reads the window with
 * XGetImage under a temporary error handler. It widens the image to opaque 0xAARRGGBB, copying
 * whole rows for the common 32-bit layout and going pixel by pixel otherwise. Builds without X11
 * report that no X server is there.
 */
#include "host/sdl/x11_display.h"

#ifdef TESKARN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace host {

#if defined(TESKARN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
namespace {

// False when the window is null or SDL puts it on another window system; the outputs are left
// untouched then.
bool x11_handles(SDL_Window* window, Display*& display, Window& x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return true;
}

// The window that a property of type WINDOW on `on` names; None if it has none.
Window window_property(Display* display, Window on, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = None;
    if (XGetWindowProperty(display, on, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
        result = *reinterpret_cast<Window*>(data);
    if (data != nullptr) XFree(data);
    return result;
}

std::string utf8_property(Display* display, Window on, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Reads up to 256 32-bit units (1024 bytes) of any type and keeps the data only when it is
    // 8-bit; the text is taken as stored, with no conversion.
    if (XGetWindowProperty(display, on, property, 0, 256, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

// A window that a crashed window manager left behind still names itself in its own property;
// only one that does is taken as running.
std::string window_manager_name(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window root = DefaultRootWindow(display);
    const Window wm = window_property(display, root, check);
    // An empty name comes back when there is no check window, when that window does not name
    // itself, or when it has neither name property below.
    if (wm == None || window_property(display, wm, check) != wm) return {};
    std::string name = utf8_property(display, wm, XInternAtom(display, "_NET_WM_NAME", False));
    if (name.empty()) name = utf8_property(display, wm, XA_WM_NAME);
    return name;
}

bool g_read_failed = false;

int note_read_error(Display*, XErrorEvent*) {
    g_read_failed = true;
    return 0;
}

// Counts the zero bits below a mask's lowest set bit: 0xF800 gives 11, and a zero mask gives 0.
int channel_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of any width widened to 8 bits by repeating its top bits.
std::uint32_t channel8(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = channel_shift(mask);
    const unsigned long max = mask >> shift;
    const unsigned long v = (pixel & mask) >> shift;
    // Scales v from 0..max to 0..255 with rounding: a 5-bit red mask 0xF800 has max 31, so v 31
    // gives 255 and v 16 gives (16*255+15)/31 = 132.
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
}

}  // namespace

X11Facts x11_facts(SDL_Window* window) {
    X11Facts f;
    Display* display = nullptr;
    Window x_window = None;
    if (!x11_handles(window, display, x_window)) return f;
    f.x11 = true;
    const char* vendor = ServerVendor(display);
    f.server = std::string(vendor != nullptr ? vendor : "unknown") + " " +
               std::to_string(VendorRelease(display));
    f.window_manager = window_manager_name(display);
    return f;
}

bool x11_read_window(SDL_Window* window, int width, int height, std::vector<std::uint32_t>& argb,
                     std::string& error) {
    Display* display = nullptr;
    Window x_window = None;
    if (!x11_handles(window, display, x_window)) {
        error = "the window is not on an X server";
        return false;
    }
    XSync(display, False);  // every frame sent is drawn before it is read
    // A window partly off the screen is refused with an X error, which by default ends the
    // process: caught here and reported instead.
    g_read_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_read_error);
    XImage* image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // This second sync makes the server answer the XGetImage request, so any error it raises
    // reaches note_read_error before the previous handler is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || g_read_failed) {
        if (image != nullptr) XDestroyImage(image);
        error = "XGetImage failed (is the window wholly on the screen?)";
        return false;
    }
    argb.assign(static_cast<std::size_t>(width) * height, 0);
    // The fast path needs 8-bit red, green and blue in the low three bytes, in this machine's byte
    // order, so each 32-bit word is copied with only alpha forced opaque.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
        image->blue_mask == 0xFF &&
        image->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst)) {
        // The usual 24-bit visual: rows as they are.
        for (int y = 0; y < height; ++y) {
            // bytes_per_line is the row stride because the server's rows may be padded beyond
            // width * 4 bytes.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::size_t>(image->bytes_per_line) * y);
            std::uint32_t* out = argb.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | row[x];
        }
        XDestroyImage(image);
        return true;
    }
    // Any other depth or mask layout goes through XGetPixel and channel8 for each pixel, slower
    // but independent of how the server packs them.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            argb[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | channel8(p, image->red_mask) << 16 |
                channel8(p, image->green_mask) << 8 | channel8(p, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return true;
}

#else

X11Facts x11_facts(SDL_Window*) {
    return {};
}

bool x11_read_window(SDL_Window*, int, int, std::vector<std::uint32_t>&, std::string& error) {
    error = "this build has no X11";
    return false;
}

#endif

}  // namespace host
