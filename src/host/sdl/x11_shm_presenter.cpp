#include "host/sdl/x11_shm_presenter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(TESKARN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define TESKARN_SHM_PRESENTER 1
#endif

namespace host {

#ifdef TESKARN_SHM_PRESENTER
namespace {

constexpr int kImages = 2;
// A put the server has not answered in this long will never be answered (the request failed):
// the image is taken back rather than the program hanging.
constexpr int kCompletionWaitMs = 2000;

struct Segment {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool attached = false;
    bool busy = false;  // put, and the server has not said it is done with it
};

// A display of this machine: ":0", "unix:0", or a socket path given by name. "localhost:10" is
// a forwarded remote display, whose server cannot see our memory.
bool local_display(const char* name) {
    if (name == nullptr) return false;
    if (name[0] == ':' || name[0] == '/') return true;
    return std::strncmp(name, "unix:", 5) == 0;
}

// Set by the handler below while a segment is being attached: Xlib's own handler would end the
// process over an error that only means "no shared memory here".
bool g_attach_failed = false;

int note_attach_error(Display*, XErrorEvent*) {
    g_attach_failed = true;
    return 0;
}

}  // namespace

struct X11ShmPresenter::Impl {
    Display* display = nullptr;  // our own connection to the window's server
    Window window = 0;
    GC gc = nullptr;
    int completion_type = 0;
    int width = 0;
    int height = 0;
    Rgb32Order order = Rgb32Order::argb8888;
    Segment images[kImages];
    int next = 0;   // the image the next frame goes into
    int last = -1;  // the image put last
    bool timed_out = false;

    ~Impl() {
        if (display == nullptr) return;
        wait_all();
        for (Segment& s : images) {
            if (s.attached) XShmDetach(display, &s.info);
        }
        XSync(display, False);  // detached before the memory goes
        for (Segment& s : images) {
            if (s.image != nullptr) {
                s.image->data = nullptr;  // shared memory, not Xlib's to free
                XDestroyImage(s.image);
            }
            if (s.info.shmaddr != nullptr) shmdt(s.info.shmaddr);
        }
        if (gc != nullptr) XFreeGC(display, gc);
        XCloseDisplay(display);
    }

    void take_events() {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != completion_type) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
            for (Segment& s : images) {
                if (s.info.shmseg == done.shmseg) s.busy = false;
            }
        }
    }

    void wait_free(Segment& s) {
        if (!s.busy) return;
        XFlush(display);
        take_events();
        while (s.busy) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (poll(&fd, 1, kCompletionWaitMs) == 0) {
                if (!timed_out)
                    std::fprintf(stderr,
                                 "teskarn: the X server did not finish with a shared-memory "
                                 "image in %d ms; going on without its answer\n",
                                 kCompletionWaitMs);
                timed_out = true;
                s.busy = false;
                return;
            }
            take_events();
        }
    }

    void wait_all() {
        for (Segment& s : images) wait_free(s);
    }
};

namespace {

// The window's visual as our converter writes it: 32 bits a pixel in this machine's byte order,
// red-green-blue or blue-green-red in the low three bytes. DirectColor lays its pixels out as
// TrueColor does (Xvfb's default visual at depth 24 is one); SDL's own window surface writes
// either alike.
bool pixel_order(const XWindowAttributes& attributes, Rgb32Order* order, std::string* why) {
    const Visual* v = attributes.visual;
    if (v == nullptr || (v->c_class != TrueColor && v->c_class != DirectColor) ||
        (attributes.depth != 24 && attributes.depth != 32)) {
        *why = "the window is not 24- or 32-bit TrueColor";
        return false;
    }
    if (v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF) {
        *order = Rgb32Order::argb8888;
    } else if (v->red_mask == 0xFF && v->green_mask == 0xFF00 && v->blue_mask == 0xFF0000) {
        *order = Rgb32Order::abgr8888;
    } else {
        *why = "the window's colour masks are not 8 bits a channel";
        return false;
    }
    return true;
}

bool make_segment(X11ShmPresenter::Impl& p, const XWindowAttributes& attributes, Segment& s,
                  std::string* why) {
    s.image = XShmCreateImage(p.display, attributes.visual, static_cast<unsigned>(attributes.depth),
                              ZPixmap, nullptr, &s.info, static_cast<unsigned>(p.width),
                              static_cast<unsigned>(p.height));
    const int native_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    if (s.image == nullptr || s.image->bits_per_pixel != 32 ||
        s.image->byte_order != native_order) {
        *why = "the server's images of this window are not 32-bit in this machine's byte order";
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(s.image->bytes_per_line) * p.height;
    // Readable and writable by this user only: a local server runs as root or as the user.
    s.info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.info.shmid < 0) {
        *why = std::string("shmget of ") + std::to_string(bytes) +
               " bytes failed: " + std::strerror(errno);
        return false;
    }
    void* address = shmat(s.info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        *why = std::string("shmat failed: ") + std::strerror(errno);
        shmctl(s.info.shmid, IPC_RMID, nullptr);
        return false;
    }
    s.info.shmaddr = static_cast<char*>(address);
    s.info.readOnly = False;
    s.image->data = s.info.shmaddr;
    std::memset(s.image->data, 0, bytes);  // black until the first frame
    return true;
}

// Attaches every segment made, then marks them all for removal: from then on the system frees
// them when the server and this process have both let go, however this process ends.
bool attach_segments(X11ShmPresenter::Impl& p, std::string* why) {
    g_attach_failed = false;
    XSync(p.display, False);
    const XErrorHandler previous = XSetErrorHandler(note_attach_error);
    for (Segment& s : p.images) s.attached = XShmAttach(p.display, &s.info) != 0;
    XSync(p.display, False);
    XSetErrorHandler(previous);
    bool ok = !g_attach_failed;
    for (Segment& s : p.images) {
        shmctl(s.info.shmid, IPC_RMID, nullptr);
        if (g_attach_failed) s.attached = false;
        ok = ok && s.attached;
    }
    if (!ok) *why = "the X server refused to attach our shared memory";
    return ok;
}

}  // namespace

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::open(SDL_Window* window, int width, int height,
                                                       std::string* why) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        *why = "the window is not on an X server";
        return nullptr;
    }
    // The window exists on the server before our own connection looks for it.
    XSync(info.info.x11.display, False);
    const char* name = DisplayString(info.info.x11.display);
    if (!local_display(name)) {
        *why = std::string("the display ") + (name != nullptr ? name : "?") +
               " is not on this machine";
        return nullptr;
    }
    auto p = std::make_unique<Impl>();
    p->width = width;
    p->height = height;
    p->window = info.info.x11.window;
    p->display = XOpenDisplay(name);
    if (p->display == nullptr) {
        *why = std::string("cannot open a second connection to ") + name;
        return nullptr;
    }
    if (!XShmQueryExtension(p->display)) {
        *why = "the X server has no MIT-SHM";
        return nullptr;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(p->display, p->window, &attributes) == 0 ||
        !pixel_order(attributes, &p->order, why))
        return nullptr;
    for (Segment& s : p->images) {
        if (!make_segment(*p, attributes, s, why)) {
            // Segments made so far are not attached yet: removed here, detached by ~Impl.
            for (Segment& made : p->images) {
                if (made.info.shmaddr != nullptr) shmctl(made.info.shmid, IPC_RMID, nullptr);
            }
            return nullptr;
        }
    }
    if (!attach_segments(*p, why)) return nullptr;
    XGCValues values{};
    values.graphics_exposures = False;
    p->gc = XCreateGC(p->display, p->window, GCGraphicsExposures, &values);
    p->completion_type = XShmGetEventBase(p->display) + ShmCompletion;
    return std::unique_ptr<X11ShmPresenter>(new X11ShmPresenter(std::move(p)));
}

X11ShmPresenter::X11ShmPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11ShmPresenter::~X11ShmPresenter() = default;

ShmImage X11ShmPresenter::begin() {
    Segment& s = impl_->images[impl_->next];
    impl_->wait_free(s);
    return ShmImage{s.image->data, s.image->bytes_per_line, impl_->order};
}

void X11ShmPresenter::put() {
    Impl& p = *impl_;
    Segment& s = p.images[p.next];
    XShmPutImage(p.display, p.window, p.gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(p.width),
                 static_cast<unsigned>(p.height), True);
    XFlush(p.display);
    s.busy = true;
    p.last = p.next;
    p.next = (p.next + 1) % kImages;
}

void X11ShmPresenter::settle() {
    impl_->wait_all();
}

ShmImage X11ShmPresenter::shown() const {
    const Segment& s = impl_->images[impl_->last >= 0 ? impl_->last : 0];
    return ShmImage{s.image->data, s.image->bytes_per_line, impl_->order};
}

int X11ShmPresenter::unanswered() const {
    int n = 0;
    for (const Segment& s : impl_->images) n += s.busy ? 1 : 0;
    return n;
}

#else

struct X11ShmPresenter::Impl {};

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::open(SDL_Window*, int, int, std::string* why) {
    *why = "this build has no X11";
    return nullptr;
}

X11ShmPresenter::X11ShmPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11ShmPresenter::~X11ShmPresenter() = default;
ShmImage X11ShmPresenter::begin() {
    return {};
}
void X11ShmPresenter::put() {}
void X11ShmPresenter::settle() {}
int X11ShmPresenter::unanswered() const {
    return 0;
}
ShmImage X11ShmPresenter::shown() const {
    return {};
}

#endif

}  // namespace host
