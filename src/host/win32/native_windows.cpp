// The program's windows as Windows runs them: every call hands on to the system's own, and the
// system calls the program's window procedures when it delivers a message, sent ones inside the
// call that sends them. Default processing, activation, capture and key state are Windows' own.
#include <algorithm>

#include "host/host.h"
#include "host/win32/win32_backend.h"

#include "host/win32/windows_api.h"

namespace host {

void Win32Backend::PaintDeleter::operator()(tagPAINTSTRUCT* p) const {
    delete p;
}

HWND Win32Backend::program_window(HWND__* native) {
    NativeWindow* w = native != nullptr ? find_native(native) : nullptr;
    return w != nullptr ? w->hwnd : nullptr;
}

void Win32Backend::forget(NativeWindow* w) {
    std::erase_if(windows_, [w](const auto& p) { return p.get() == w; });
}

std::intptr_t Win32Backend::native_message(HWND__* native, std::uint32_t message, std::uintptr_t w,
                                           std::intptr_t l) {
    NativeWindow* win = find_native(native);
    if (win == nullptr) {
        // Messages sent while the window is being created, before its handle is known.
        for (auto& candidate : windows_) {
            if (candidate->native == nullptr) {
                candidate->native = native;
                win = candidate.get();
                break;
            }
        }
    }
    // A window the program no longer knows (its records were dropped) is the system's alone.
    if (win == nullptr || !is_window(win->hwnd)) return DefWindowProcW(native, message, w, l);
    const HWND hwnd = win->hwnd;
    const LRESULT result = call_window_procedure(hwnd, message, w, l);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(native, GWLP_USERDATA, 0);
        if (NativeWindow* gone = find_native(native)) forget(gone);
        native_window_gone(hwnd);
    }
    return result;
}

bool Win32Backend::destroy(HWND hwnd) {
    finish_present();  // the frame in flight may be this window's
    NativeWindow* w = find(hwnd);
    // WM_DESTROY reaches the program's procedure inside the call; WM_NCDESTROY forgets it.
    return w != nullptr && w->native != nullptr && DestroyWindow(w->native) != FALSE;
}

std::intptr_t Win32Backend::get_style(HWND hwnd, int index) {
    NativeWindow* w = find(hwnd);
    return w != nullptr ? GetWindowLongPtrW(w->native, index) : 0;
}

void Win32Backend::set_style(HWND hwnd, int index, std::intptr_t value) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr) return;
    const bool was_disabled = (GetWindowLongPtrW(w->native, GWL_STYLE) & WS_DISABLED) != 0;
    SetWindowLongPtrW(w->native, index, value);
    // The system keeps its own enabled state beside the style bit (focus, input routing).
    if (index == GWL_STYLE && was_disabled != ((value & WS_DISABLED) != 0))
        EnableWindow(w->native, (value & WS_DISABLED) == 0);
}

bool Win32Backend::show(HWND hwnd, int command) {
    NativeWindow* w = find(hwnd);
    return w != nullptr && ShowWindow(w->native, command) != FALSE;
}

bool Win32Backend::bring_to_top(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr && BringWindowToTop(w->native) != FALSE;
}

HWND Win32Backend::set_active(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr ? program_window(SetActiveWindow(w->native)) : nullptr;
}

HWND Win32Backend::active() {
    return program_window(GetActiveWindow());
}

HWND Win32Backend::window_at(POINT screen_point) {
    return program_window(WindowFromPoint(::POINT{screen_point.x, screen_point.y}));
}

bool Win32Backend::invalidate(HWND hwnd, bool erase) {
    NativeWindow* w = find(hwnd);
    return w != nullptr && InvalidateRect(w->native, nullptr, erase ? TRUE : FALSE) != FALSE;
}

bool Win32Backend::begin_paint(HWND hwnd, RECT* paint) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr) return false;
    auto ps = std::unique_ptr<tagPAINTSTRUCT, PaintDeleter>(new ::PAINTSTRUCT{});
    if (BeginPaint(w->native, ps.get()) == nullptr) return false;
    *paint = RECT{ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom};
    if (w->paint) EndPaint(w->native, w->paint.get());  // one paint at a time per window
    w->paint = std::move(ps);
    return true;
}

bool Win32Backend::end_paint(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr || !w->paint) return false;
    EndPaint(w->native, w->paint.get());
    w->paint.reset();
    return true;
}

LRESULT Win32Backend::def_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    NativeWindow* win = find(hwnd);
    return win != nullptr && win->native != nullptr
               ? DefWindowProcW(win->native, message, w, static_cast<::LPARAM>(l))
               : 0;
}

bool Win32Backend::post(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    NativeWindow* win = hwnd != nullptr ? find(hwnd) : nullptr;
    if (hwnd != nullptr && win == nullptr) return false;
    return PostMessageW(win != nullptr ? win->native : nullptr, message, w, l) != FALSE;
}

LRESULT Win32Backend::send(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    NativeWindow* win = find(hwnd);
    return win != nullptr ? SendMessageW(win->native, message, w, l) : 0;
}

bool Win32Backend::peek(MSG* msg, bool remove) {
    ::MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return false;
    msg->hwnd = program_window(m.hwnd);
    msg->message = m.message;
    msg->wParam = m.wParam;
    msg->lParam = m.lParam;
    msg->time = m.time;
    if (remove) taken_ = Taken{true, *msg, m.hwnd, POINT{m.pt.x, m.pt.y}};
    return true;
}

bool Win32Backend::native_form(const MSG& msg, tagMSG* out) {
    const MSG& t = taken_.msg;
    if (taken_.valid && t.hwnd == msg.hwnd && t.message == msg.message && t.wParam == msg.wParam &&
        t.lParam == msg.lParam && t.time == msg.time) {
        // Also a message for a window that is not the program's (the input method's).
        *out = ::MSG{taken_.native, t.message, t.wParam,
                     t.lParam,      t.time,    ::POINT{taken_.pt.x, taken_.pt.y}};
        return true;
    }
    NativeWindow* w = msg.hwnd != nullptr ? find(msg.hwnd) : nullptr;
    if (w == nullptr) return false;
    const DWORD pos = GetMessagePos();
    *out = ::MSG{
        w->native,  msg.message,
        msg.wParam, msg.lParam,
        msg.time,   ::POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))}};
    return true;
}

bool Win32Backend::translate(const MSG& msg) {
    ::MSG m;
    return native_form(msg, &m) && TranslateMessage(&m) != FALSE;
}

LRESULT Win32Backend::dispatch(const MSG& msg) {
    ::MSG m;
    return native_form(msg, &m) ? DispatchMessageW(&m) : 0;
}

bool Win32Backend::wait() {
    finish_present();  // an idle program shows its last frame
    return WaitMessage() != FALSE;
}

void Win32Backend::post_quit(int exit_code) {
    PostQuitMessage(exit_code);
}

HWND Win32Backend::set_capture(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr ? program_window(SetCapture(w->native)) : nullptr;
}

bool Win32Backend::release_capture() {
    return ReleaseCapture() != FALSE;
}

HWND Win32Backend::capture() {
    return program_window(GetCapture());
}

void Win32Backend::hide_cursor() {
    SetCursor(nullptr);
}

bool Win32Backend::clip_cursor(const RECT* r) {
    // The program only ever lifts a confinement, naming the primary screen: on a desktop of
    // several screens that rectangle would shut the pointer into the first one instead.
    const bool whole_primary = r != nullptr && r->left <= 0 && r->top <= 0 &&
                               r->right >= GetSystemMetrics(SM_CXSCREEN) &&
                               r->bottom >= GetSystemMetrics(SM_CYSCREEN);
    if (r == nullptr || whole_primary) return ClipCursor(nullptr) != FALSE;
    const ::RECT native{r->left, r->top, r->right, r->bottom};
    return ClipCursor(&native) != FALSE;
}

std::int16_t Win32Backend::async_key_state(int vk) {
    return static_cast<std::int16_t>(GetAsyncKeyState(vk));
}

}  // namespace host
