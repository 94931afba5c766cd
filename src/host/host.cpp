/*
 * Implements the host layer's windows, messages, capture, cursor and key state over one
 * process-wide HostState. A window handle is the address of a WindowRecord owned by the state's
 * window list. Destroyed windows are marked dead, not erased, so a stale handle fails every lookup
 * instead of dangling. When the installed backend offers a NativeWindowSystem, most calls go
 * straight to it. Otherwise the local queue serves posted messages first, then a pending WM_QUIT,
 * then WM_PAINT for invalid visible windows. set_backend must come before any call that reaches
 * backend(), which aborts when none is installed.
 */
#include "host/host.h"

#include "host/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// One window's state; its address is the HWND handed out by create_window and compared by
// record().
struct WindowRecord {
    std::string class_name;
    WNDPROC proc = nullptr;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    HWND owner = nullptr;
    std::intptr_t user_data = 0;
    RECT client;  // screen coordinates of the client area
    // Cleared by destroy_window, native_window_gone or a failed creation; the record then stays in
    // the list but record() no longer finds it.
    bool alive = true;
    // Set by show_window and invalidate_rect, cleared by begin_paint; while set on a visible
    // window, peek_message keeps reporting WM_PAINT for it.
    bool invalid = false;
    DeviceContext dc;
};

namespace {

// The fixed frame the program assumes around a captioned window: 3 pixels on each side and the
// caption above the client area.
constexpr int kFrameSide = 3;

// The description is kept with lpszClassName cleared so the stored copy holds no pointer into the
// caller's string; `name` keeps the text.
struct RegisteredClass {
    WNDCLASSEX description;
    std::string name;
};

struct HostState {
    Backend* backend = nullptr;
    std::map<std::string, RegisteredClass> classes;
    // Each successful register_class returns the current value and then increments it, so the
    // first class gets 0xC000 and the next 0xC001; reset starts the count again.
    std::uint16_t next_atom = 0xC000;
    std::vector<std::unique_ptr<WindowRecord>> windows;
    std::deque<MSG> queue;
    bool quit_posted = false;
    int quit_code = 0;
    HWND capture = nullptr;
    HWND active = nullptr;
    bool cursor_hidden = false;
    // Live key state written by input_key_state; the second array latches each press until
    // get_async_key_state reads it.
    bool key_down[256] = {};
    bool key_pressed_since_query[256] = {};
    DeviceContext screen_dc;
};

// Created on first use; reset destroys and rebuilds this same object in place.
HostState& state() {
    static HostState s;
    return s;
}

// A linear search over every record created since the last reset, dead ones included; null,
// unknown and dead handles all give null, which is how every entry point below rejects them.
WindowRecord* record(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    for (auto& w : state().windows) {
        if (w.get() == hwnd) return w->alive ? w.get() : nullptr;
    }
    return nullptr;
}

bool is_mouse_message(std::uint32_t m) {
    return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
           m == WM_RBUTTONUP || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
}

bool is_button_press(std::uint32_t m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// The top-level window a window belongs to (a child's owner is its parent).
HWND top_level(HWND hwnd) {
    // Walks child-to-owner links, stopping at the first non-child or when the owner is not a live
    // window; the 64-step cap keeps an owner chain that loops from hanging the walk.
    for (int depth = 0; depth < 64; ++depth) {
        WindowRecord* w = record(hwnd);
        if (w == nullptr || (w->style & WS_CHILD) == 0 || record(w->owner) == nullptr) break;
        hwnd = w->owner;
    }
    return hwnd;
}

// The active window follows the activation messages as they are delivered.
void follow_activation(const MSG& msg) {
    HostState& s = state();
    // A deactivation clears the active window only if it names that window, so a late WA_INACTIVE
    // for another window does not undo a newer activation.
    if (lo_word(msg.wParam) == WA_INACTIVE) {
        if (s.active == msg.hwnd) s.active = nullptr;
    } else {
        s.active = msg.hwnd;
    }
}

// A press on a window that is not the active one first asks the window whether it is to be
// activated and whether the press still counts. Returns true when the press is eaten.
bool mouse_activate(const MSG& msg) {
    HostState& s = state();
    const HWND top = top_level(msg.hwnd);
    // A press inside the already active top-level window is neither asked about nor eaten.
    if (s.active == top) return false;
    const LRESULT answer =
        send_message(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                     make_lparam(static_cast<int>(HTCLIENT), static_cast<int>(msg.message)));
    // Only the two activating answers move activation, and only to a live top-level window.
    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && record(top) != nullptr)
        s.active = top;
    // Eating depends only on the answer, not on whether activation happened; def_window_proc
    // answers MA_ACTIVATE, so by default the press is delivered.
    return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

// The backend's own window system, if it has one.
NativeWindowSystem* native() {
    Backend* b = state().backend;
    return b != nullptr ? b->window_system() : nullptr;
}

}  // namespace

// Returns 0 without a call when the window is dead or has no procedure.
LRESULT call_window_procedure(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    WindowRecord* r = record(hwnd);
    if (r == nullptr || r->proc == nullptr) return 0;
    return r->proc(hwnd, message, w, l);
}

// Lets the backend mark a window dead when its native window goes away on its own; no WM_DESTROY
// is sent on this path.
void native_window_gone(HWND hwnd) {
    if (WindowRecord* w = record(hwnd)) w->alive = false;
}

Backend& backend() {
    if (state().backend == nullptr) {
        std::fprintf(stderr, "teskarn: no host backend installed\n");
        std::abort();
    }
    return *state().backend;
}

void set_backend(Backend* b) {
    state().backend = b;
}

// Fails with 0 on a missing name or procedure and on a name already registered; the first
// registration wins.
std::uint16_t register_class(const WNDCLASSEX& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return 0;
    HostState& s = state();
    std::string name = wc.lpszClassName;
    if (s.classes.count(name) != 0) return 0;  // already registered, as the window system says
    RegisteredClass rc{wc, name};
    rc.description.lpszClassName = nullptr;
    s.classes.emplace(name, rc);
    return s.next_atom++;
}

// The class must already be registered; `instance` is accepted and ignored.
HWND create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                   std::uint32_t style, int x, int y, int width, int height, HWND owner,
                   void* instance) {
    (void)instance;
    HostState& s = state();
    auto cls = s.classes.find(class_name ? class_name : "");
    if (cls == s.classes.end()) return nullptr;
    auto w = std::make_unique<WindowRecord>();
    w->class_name = cls->first;
    w->proc = cls->second.description.lpfnWndProc;
    // The record starts without WS_VISIBLE so the window counts as hidden until show_window sets
    // the bit.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->owner = owner;
    // Both caption bits must be set. For x=100, y=50, 640 by 480 and a 20-pixel caption, the
    // client rectangle becomes {103, 73, 737, 527}.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int caption = backend().screen_metrics().caption_height;
        w->client = {x + kFrameSide, y + kFrameSide + caption, x + width - kFrameSide,
                     y + height - kFrameSide};
    } else {
        w->client = {x, y, x + width, y + height};
    }
    HWND hwnd = w.get();
    hwnd->dc.hwnd = hwnd;
    // The record is listed before the native window is made, so record() already finds the handle
    // during native creation.
    s.windows.push_back(std::move(w));
    const RECT& c = hwnd->client;
    if (NativeWindowSystem* ws = native()) {
        if (!ws->create(hwnd, title ? title : "", c, style, ex_style, owner)) {
            // A failed native creation leaves a dead record in the list and returns null.
            hwnd->alive = false;
            return nullptr;
        }
    } else if (!backend().create_native_window(hwnd, title ? title : "", c.left, c.top,
                                               c.right - c.left, c.bottom - c.top, style,
                                               ex_style)) {
        hwnd->alive = false;
        return nullptr;
    }
    // An icon is set only when the class named a nonzero resource number.
    if (cls->second.description.hIcon != 0)
        backend().set_native_icon(hwnd, cls->second.description.hIcon);
    return hwnd;
}

// With a native window system the whole destruction is delegated to it.
bool destroy_window(HWND hwnd) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return false;
    if (NativeWindowSystem* ws = native()) return ws->destroy(hwnd);
    HostState& s = state();
    // WM_DESTROY goes out while the record is still alive, so the procedure can still query the
    // window.
    send_message(hwnd, WM_DESTROY, 0, 0);
    // Looked up again because the procedure may have destroyed the window itself.
    w = record(hwnd);
    if (w == nullptr) return true;  // destroyed again from inside WM_DESTROY
    // Capture is released before the record is marked dead, because release_capture tells the
    // backend only about a live window.
    if (s.capture == hwnd) release_capture();
    w->alive = false;
    if (s.active == hwnd) s.active = nullptr;
    // Queued messages for the window are dropped so none is delivered to a dead handle.
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        it = it->hwnd == hwnd ? s.queue.erase(it) : it + 1;
    }
    backend().destroy_native_window(hwnd);
    return true;
}

bool is_window(HWND hwnd) {
    return record(hwnd) != nullptr;
}

std::intptr_t get_window_long(HWND hwnd, int index) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return 0;
    NativeWindowSystem* ws = native();
    // Style words come from the native system when there is one; user data is always kept here.
    if (ws != nullptr && (index == GWL_STYLE || index == GWL_EXSTYLE))
        return ws->get_style(hwnd, index);
    switch (index) {
        case GWL_STYLE:
            return static_cast<std::intptr_t>(w->style);
        case GWL_EXSTYLE:
            return static_cast<std::intptr_t>(w->ex_style);
        case GWL_USERDATA:
            return w->user_data;
        default:
            return 0;
    }
}

std::intptr_t set_window_long(HWND hwnd, int index, std::intptr_t value) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return 0;
    // The old value is read through get_window_long so that, with a native system, it is the
    // native style.
    std::intptr_t old = get_window_long(hwnd, index);
    NativeWindowSystem* ws = native();
    if (ws != nullptr && (index == GWL_STYLE || index == GWL_EXSTYLE)) {
        ws->set_style(hwnd, index, value);
        return old;
    }
    switch (index) {
        case GWL_STYLE: {
            auto style = static_cast<std::uint32_t>(value);
            bool was_disabled = (w->style & WS_DISABLED) != 0;
            w->style = style;
            bool disabled = (style & WS_DISABLED) != 0;
            // The backend hears only of a change in WS_DISABLED; other style bits are recorded and
            // nothing more.
            if (was_disabled != disabled) backend().set_native_enabled(hwnd, !disabled);
            break;
        }
        case GWL_EXSTYLE:
            w->ex_style = static_cast<std::uint32_t>(value);
            break;
        case GWL_USERDATA:
            w->user_data = value;
            break;
        default:
            break;
    }
    return old;
}

bool show_window(HWND hwnd, int command) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return false;
    if (NativeWindowSystem* ws = native()) return ws->show(hwnd, command);
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    // SW_HIDE only clears the bit, with no backend call; every other command shows the window.
    // Both return the visibility before the call.
    if (command == SW_HIDE) {
        w->style &= ~WS_VISIBLE;
        return was_visible;
    }
    w->style |= WS_VISIBLE;
    // Marked invalid so a WM_PAINT follows the first show.
    w->invalid = true;
    backend().show_native_window(hwnd);
    return was_visible;
}

bool bring_window_to_top(HWND hwnd) {
    if (record(hwnd) == nullptr) return false;
    if (NativeWindowSystem* ws = native()) return ws->bring_to_top(hwnd);
    backend().raise_native_window(hwnd);
    return true;
}

HWND set_active_window(HWND hwnd) {
    // Without a native system the previous active window is returned even when `hwnd` is dead and
    // nothing changes.
    if (NativeWindowSystem* ws = native()) return record(hwnd) ? ws->set_active(hwnd) : nullptr;
    HWND previous = state().active;
    if (record(hwnd) != nullptr) state().active = hwnd;
    return previous;
}

HWND get_active_window() {
    if (NativeWindowSystem* ws = native()) return ws->active();
    return state().active;
}

HWND window_from_point(POINT p) {
    if (NativeWindowSystem* ws = native()) return ws->window_at(p);
    // The most recently created visible window under the point.
    auto& windows = state().windows;
    // Searches newest first; the position comes from the backend's client origin and the size from
    // the record, with the right and bottom edges excluded.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        WindowRecord* w = it->get();
        if (!w->alive || (w->style & WS_VISIBLE) == 0) continue;
        POINT origin = backend().client_origin(w);
        int width = w->client.right - w->client.left;
        int height = w->client.bottom - w->client.top;
        if (p.x >= origin.x && p.x < origin.x + width && p.y >= origin.y &&
            p.y < origin.y + height) {
            return w;
        }
    }
    return nullptr;
}

bool invalidate_rect(HWND hwnd, bool erase) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return false;
    if (NativeWindowSystem* ws = native()) return ws->invalidate(hwnd, erase);
    w->invalid = true;
    return true;
}

HDC get_dc(HWND hwnd) {
    // A null window gives the screen context; a dead window gives null.
    if (hwnd == nullptr) return &state().screen_dc;
    WindowRecord* w = record(hwnd);
    return w ? &w->dc : nullptr;
}

int release_dc(HWND hwnd, HDC dc) {
    (void)hwnd;
    // Returns 1 for any non-null context; nothing is freed.
    return dc != nullptr ? 1 : 0;
}

HDC begin_paint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowRecord* w = record(hwnd);
    if (w == nullptr) return nullptr;
    if (NativeWindowSystem* ws = native()) {
        if (!ws->begin_paint(hwnd, &ps->rcPaint)) return nullptr;
        ps->hdc = &w->dc;
        return ps->hdc;
    }
    // Clearing `invalid` ends the WM_PAINT that peek_message keeps reporting; the paint rectangle
    // is the whole client area in client coordinates.
    w->invalid = false;
    ps->hdc = &w->dc;
    ps->rcPaint = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return ps->hdc;
}

bool end_paint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (NativeWindowSystem* ws = native(); ws != nullptr && record(hwnd) != nullptr)
        return ws->end_paint(hwnd);
    return ps != nullptr;
}

// Without a native system, Alt+F4 runs WM_SYSKEYDOWN to WM_SYSCOMMAND SC_CLOSE to WM_CLOSE to
// destroy_window; SC_CLOSE is matched with the low four bits masked off.
LRESULT def_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    if (NativeWindowSystem* ws = native()) return ws->def_window_proc(hwnd, message, w, l);
    switch (message) {
        case WM_CLOSE:
            destroy_window(hwnd);
            return 0;
        case WM_SYSKEYDOWN:
            if (w == static_cast<WPARAM>(VK_F4)) send_message(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_CLOSE) send_message(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_SETCURSOR:
            set_cursor_hidden(false);
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            begin_paint(hwnd, &ps);
            end_paint(hwnd, &ps);
            return 0;
        }
        default:
            return 0;
    }
}

bool post_message(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    // A null window is accepted as a message for no window; dispatch_message later drops it.
    if (hwnd != nullptr && record(hwnd) == nullptr) return false;
    if (NativeWindowSystem* ws = native()) return ws->post(hwnd, message, w, l);
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = w;
    m.lParam = l;
    // The time is 0 before a backend is installed, so posting then does not abort in backend().
    m.time = state().backend ? backend().now_ms() : 0;
    state().queue.push_back(m);
    return true;
}

LRESULT send_message(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    if (record(hwnd) == nullptr) return 0;
    if (NativeWindowSystem* ws = native()) return ws->send(hwnd, message, w, l);
    return call_window_procedure(hwnd, message, w, l);
}

bool peek_message(MSG* msg, bool remove) {
    if (NativeWindowSystem* ws = native()) return ws->peek(msg, remove);
    HostState& s = state();
    // The backend pumps first so the input it turns into messages is seen by this same peek.
    backend().pump_events();
    if (!s.queue.empty()) {
        *msg = s.queue.front();
        if (remove) {
            s.queue.pop_front();
            // Activation and mouse-activation bookkeeping happens only when a message is removed,
            // so a plain peek changes no state.
            if (msg->message == WM_ACTIVATE && record(msg->hwnd) != nullptr)
                follow_activation(*msg);
            if (is_mouse_message(msg->message) && record(msg->hwnd) != nullptr) {
                const bool eaten = is_button_press(msg->message) && mouse_activate(*msg);
                // The window system asks the window for its cursor before each mouse message.
                if (record(msg->hwnd) != nullptr) {
                    send_message(
                        msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd),
                        make_lparam(static_cast<int>(HTCLIENT), static_cast<int>(msg->message)));
                }
                // An eaten press is still removed and still gets WM_SETCURSOR, but reaches the
                // caller as WM_NULL.
                if (eaten) msg->message = WM_NULL;  // taken out of the queue, delivered as nothing
            }
        }
        return true;
    }
    if (s.quit_posted) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(s.quit_code);
        // WM_QUIT is reported only once the queue is empty, and stays pending on peeks that do not
        // remove it.
        if (remove) s.quit_posted = false;
        return true;
    }
    for (auto& w : s.windows) {
        if (w->alive && w->invalid && (w->style & WS_VISIBLE) != 0) {
            *msg = MSG{};
            msg->hwnd = w.get();
            msg->message = WM_PAINT;
            // Reported whether or not `remove` is set, on every call, until begin_paint clears
            // `invalid`.
            return true;  // stays until the window validates itself
        }
    }
    return false;
}

int get_message(MSG* msg) {
    // One way for both: the window system's own peek and wait.
    while (!peek_message(msg, true)) wait_message();
    // Returns 0 for WM_QUIT and 1 for any other message, WM_NULL included.
    return msg->message == WM_QUIT ? 0 : 1;
}

bool translate_message(const MSG& msg) {
    if (NativeWindowSystem* ws = native()) return ws->translate(msg);
    // No character messages are generated; the result only tells whether the message is a key
    // press.
    return msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
}

LRESULT dispatch_message(const MSG& msg) {
    if (NativeWindowSystem* ws = native()) return ws->dispatch(msg);
    if (msg.hwnd == nullptr) return 0;
    return send_message(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool wait_message() {
    if (NativeWindowSystem* ws = native()) return ws->wait();
    MSG m;
    while (!peek_message(&m, false)) backend().wait_events();
    return true;
}

void post_quit_message(int exit_code) {
    if (NativeWindowSystem* ws = native()) {
        ws->post_quit(exit_code);
        return;
    }
    state().quit_posted = true;
    state().quit_code = exit_code;
}

HWND set_capture(HWND hwnd) {
    if (NativeWindowSystem* ws = native()) return record(hwnd) ? ws->set_capture(hwnd) : nullptr;
    HWND previous = state().capture;
    // A dead window leaves capture unchanged and returns the current holder.
    if (record(hwnd) == nullptr) return previous;
    state().capture = hwnd;
    backend().capture_mouse(hwnd, true);
    return previous;
}

bool release_capture() {
    if (NativeWindowSystem* ws = native()) return ws->release_capture();
    HWND previous = state().capture;
    state().capture = nullptr;
    if (previous != nullptr && record(previous) != nullptr)
        backend().capture_mouse(previous, false);
    return true;
}

HWND get_capture() {
    if (NativeWindowSystem* ws = native()) return ws->capture();
    return state().capture;
}

bool get_cursor_pos(POINT* p) {
    *p = backend().cursor_position();
    return true;
}

bool screen_to_client(HWND hwnd, POINT* p) {
    if (record(hwnd) == nullptr) return false;
    POINT origin = backend().client_origin(hwnd);
    p->x -= origin.x;
    p->y -= origin.y;
    return true;
}

void set_cursor_hidden(bool hidden) {
    HostState& s = state();
    if (NativeWindowSystem* ws = native()) {
        // Asked while the window system wants the cursor: it shows it again by itself.
        s.cursor_hidden = hidden;
        if (hidden) ws->hide_cursor();
        return;
    }
    // A repeated request is ignored; otherwise the backend is told for each live window.
    if (s.cursor_hidden == hidden) return;
    s.cursor_hidden = hidden;
    for (auto& w : s.windows) {
        if (w->alive) backend().set_cursor_visible(w.get(), !hidden);
    }
}

bool cursor_hidden() {
    return state().cursor_hidden;
}

bool clip_cursor(const RECT* r) {
    if (NativeWindowSystem* ws = native()) return ws->clip_cursor(r);
    (void)r;  // a desktop pointer is never confined by this program
    return true;
}

// Bit 15 is set while the key is down and bit 0 if it was pressed since the last query, which
// clears the latch. A key pressed and released between two queries reads 1, then 0.
std::int16_t get_async_key_state(int vk) {
    if (vk < 0 || vk > 255) return 0;
    if (NativeWindowSystem* ws = native()) return ws->async_key_state(vk);
    HostState& s = state();
    std::uint16_t v = s.key_down[vk] ? 0x8000 : 0;
    if (s.key_pressed_since_query[vk]) v |= 1;
    s.key_pressed_since_query[vk] = false;
    return static_cast<std::int16_t>(v);
}

bool swap_mouse_button(bool swap) {
    return backend().swap_mouse_buttons(swap);
}

int get_system_metrics(int index) {
    ScreenMetrics m = backend().screen_metrics();
    switch (index) {
        case SM_CXSCREEN:
            return m.width;
        case SM_CYSCREEN:
            return m.height;
        case SM_CYCAPTION:
            return m.caption_height;
        default:
            return 0;
    }
}

int display_bits_per_pixel() {
    return backend().screen_metrics().bits_per_pixel;
}

std::uint32_t time_get_time() {
    return backend().now_ms();
}

void sleep(std::uint32_t ms) {
    backend().sleep_ms(ms);
}

void input_key_state(int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    HostState& s = state();
    s.key_down[vk] = down;
    if (down) s.key_pressed_since_query[vk] = true;
}

// Destroys and rebuilds the state in place, keeping only the backend pointer; all earlier handles
// are freed.
void reset() {
    HostState& s = state();
    Backend* b = s.backend;
    s.~HostState();
    new (&s) HostState();
    s.backend = b;
}

}  // namespace host
