/*
 * Drives an MIT-SHM double buffer. open() connects, checks the visual and attaches two
 * shared-memory images. Each frame() takes the next image in turn through begin(), which blocks
 * until the server's completion event for that image arrives. It fills the image with
 * floor_pixel_work and hands it to put(), which queues the copy and switches to the other image.
 * Completion events are read only inside wait(), so begin(), settle() and the destructor are where
 * busy flags get cleared.
 */
#include "shm_floor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

#include "support/bench_support.h"
#include "support/floor_frame.h"

namespace bench {

struct ShmFloor::Native {
    struct Image {
        XShmSegmentInfo info{};
        XImage* image = nullptr;
        bool attached = false;
        // Set by put(); cleared only when a completion event for this image's segment is read.
        bool busy = false;
    };
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int completion = 0;
    FloorOrder order = FloorOrder::red_high;
    Image images[2];
    // The index, 0 or 1, of the image the next frame goes into; put() flips it.
    int next = 0;
    std::vector<std::uint16_t> buffer = std::vector<std::uint16_t>(kPixels);

    void wait(Image& i) {
        while (i.busy) {
            XEvent e;
            XNextEvent(display, &e);
            // Every other event on the connection is read and dropped here.
            if (e.type != completion) continue;
            const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
            for (Image& m : images) {
                if (m.info.shmseg == done.shmseg) m.busy = false;
            }
        }
    }

    ~Native() {
        if (display == nullptr) return;
        // The server must be done reading both images before they are detached, and XSync makes
        // the detach happen before shmdt unmaps the memory.
        for (Image& i : images) wait(i);
        for (Image& i : images) {
            if (i.attached) XShmDetach(display, &i.info);
        }
        XSync(display, False);
        for (Image& i : images) {
            if (i.image != nullptr) {
                // The data belongs to the shared segment, not the heap, so it is unhooked before
                // XDestroyImage frees the image.
                i.image->data = nullptr;
                XDestroyImage(i.image);
            }
            if (i.info.shmaddr != nullptr) shmdt(i.info.shmaddr);
        }
        if (gc != nullptr) XFreeGC(display, gc);
        if (window != 0) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

ShmFloor::ShmFloor() : native_(std::make_unique<Native>()) {}
ShmFloor::~ShmFloor() = default;

bool ShmFloor::open(std::string* why) {
    Native& n = *native_;
    n.display = XOpenDisplay(nullptr);
    if (n.display == nullptr || !XShmQueryExtension(n.display)) {
        *why = "no X server with MIT-SHM in DISPLAY";
        return false;
    }
    const int screen = DefaultScreen(n.display);
    Visual* visual = DefaultVisual(n.display, screen);
    const int depth = DefaultDepth(n.display, screen);
    if (visual->red_mask == 0xFF0000 && visual->blue_mask == 0xFF) {
        n.order = FloorOrder::red_high;
    } else if (visual->red_mask == 0xFF && visual->blue_mask == 0xFF0000) {
        n.order = FloorOrder::red_low;
    } else {
        *why = "the screen's visual is not 8 bits a channel";
        return false;
    }
    n.window = XCreateSimpleWindow(n.display, RootWindow(n.display, screen), 0, 0, kWidth, kHeight,
                                   0, 0, 0);
    XGCValues values{};
    // Puts through this context raise no GraphicsExpose or NoExpose events, so they add nothing to
    // the queue that wait() reads.
    values.graphics_exposures = False;
    n.gc = XCreateGC(n.display, n.window, GCGraphicsExposures, &values);
    n.completion = XShmGetEventBase(n.display) + ShmCompletion;
    for (Native::Image& i : n.images) {
        i.image = XShmCreateImage(n.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                  &i.info, kWidth, kHeight);
        // widen writes 32-bit pixels, so any other image layout is refused.
        if (i.image == nullptr || i.image->bits_per_pixel != 32) {
            *why = "the server's images are not 32-bit";
            return false;
        }
        i.info.shmid =
            shmget(IPC_PRIVATE, std::size_t(i.image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
        if (i.info.shmid < 0) {
            *why = "shmget failed";
            return false;
        }
        i.info.shmaddr = static_cast<char*>(shmat(i.info.shmid, nullptr, 0));
        i.image->data = i.info.shmaddr;
        i.info.readOnly = False;
        i.attached = XShmAttach(n.display, &i.info) != 0;
        // The sync lets the server attach the segment before its id is marked for removal.
        XSync(n.display, False);
        shmctl(i.info.shmid, IPC_RMID, nullptr);  // freed once both sides let go
        if (!i.attached) {
            *why = "the X server refused our shared memory";
            return false;
        }
    }
    return true;
}

void ShmFloor::show(bool on) {
    Native& n = *native_;
    if (on) {
        XMapRaised(n.display, n.window);
    } else {
        // Waiting before unmapping leaves no image in flight while the window is hidden.
        settle();
        XUnmapWindow(n.display, n.window);
    }
    XSync(n.display, False);
}

ShmFloor::Image ShmFloor::begin() {
    Native& n = *native_;
    Native::Image& i = n.images[n.next];
    n.wait(i);
    return Image{i.image->data, i.image->bytes_per_line, n.order == FloorOrder::red_high};
}

void ShmFloor::put() {
    Native& n = *native_;
    Native::Image& i = n.images[n.next];
    XShmPutImage(n.display, n.window, n.gc, i.image, 0, 0, 0, 0, kWidth, kHeight, True);
    XFlush(n.display);
    i.busy = true;
    n.next ^= 1;
}

void ShmFloor::frame(const std::uint16_t* picture) {
    const Image image = begin();
    floor_pixel_work(picture, native_->buffer.data(), image.pixels, image.pitch,
                     image.red_high ? FloorOrder::red_high : FloorOrder::red_low);
    put();
}

void ShmFloor::settle() {
    for (Native::Image& i : native_->images) native_->wait(i);
}

}  // namespace bench
