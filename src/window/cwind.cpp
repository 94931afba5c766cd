/*
 * Wraps one native window per CWind object. Create or CreateWithClass turns framework style flags
 * into window styles, creates the window and stores this in its user-data slot. From then on
 * static_window_proc routes each message to the virtual WindowProc, which dispatches to
 * overridable On* handlers. state_flags is the shared state: held-button bits kept by the button
 * handlers, an owner-disabled bit linking a modal popup's creation to its WM_DESTROY, and tracking
 * and hover bits used by TrackMouse. A button press sends command 3 to the window itself, which
 * raises it and forwards the same command to its owner.
 */
#include "window/cwind.h"

namespace {

const char* const kFrameworkClass = " DEF WINDOW";
// Zero means not registered yet, so Create registers on first use and tries again if registration
// returned zero.
std::uint16_t g_framework_class_atom = 0;

}  // namespace

void reset_window_framework() {
    // Only the atom is forgotten; the next Create registers the class again.
    g_framework_class_atom = 0;
}

CWind::~CWind() {
    // The qualified call runs the base Destroy even when a derived class overrides it.
    CWind::Destroy();
}

LRESULT CWind::static_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    // Until Create stores the object pointer, messages sent during window creation find null here
    // and go to the default procedure.
    auto* self = reinterpret_cast<CWind*>(host::get_window_long(hwnd, host::GWL_USERDATA));
    if (self != nullptr) return self->WindowProc(hwnd, message, w, l);
    return host::def_window_proc(hwnd, message, w, l);
}

void CWind::translate_style_flags(std::uint32_t flags, std::uint32_t* style,
                                  std::uint32_t* ex_style) {
    std::uint32_t s = 0, ex = 0;
    if (flags & kStyleChild) s |= host::WS_CHILD | host::WS_CLIPSIBLINGS;
    if (flags & kStylePopup) {
        s |= host::WS_POPUP;
        // Recorded in state_flags, so callers translate after Destroy has cleared the flags, as
        // both create methods do.
        state_flags |= kPopup;
    }
    if (flags & kStyleTopmost) ex |= host::WS_EX_TOPMOST;
    if (flags & kStyleCaption) s |= host::WS_CAPTION;
    if (flags & kStyleSysMenu) s |= host::WS_SYSMENU;
    if (flags & kStyleClipChildren) s |= host::WS_CLIPCHILDREN;
    if (flags & kStyleMaximizeBox) s |= host::WS_MAXIMIZEBOX;
    if (flags & kStyleMinimizeBox) s |= host::WS_MINIMIZEBOX;
    if (flags & kStyleThickFrame) s |= host::WS_THICKFRAME;
    if (flags & kStyleAcceptFiles) ex |= host::WS_EX_ACCEPTFILES;
    // Modal needs popup too; kStyleModal alone adds nothing. The member owner is read here, so
    // callers set it first, and the owner is disabled before the new window exists. The WM_DESTROY
    // case of WindowProc undoes this by checking kOwnerDisabled.
    if ((flags & (kStyleModal | kStylePopup)) == (kStyleModal | kStylePopup)) {
        state_flags |= kOwnerDisabled;
        if (owner != nullptr) {
            auto owner_style =
                static_cast<std::uint32_t>(host::get_window_long(owner, host::GWL_STYLE));
            host::set_window_long(owner, host::GWL_STYLE, owner_style | host::WS_DISABLED);
        }
    }
    *style = s;
    *ex_style = ex;
}

int CWind::Create(HWND owner_window, std::uint32_t value, int x, int y, int width, int height,
                  std::uint32_t style_flags, const char* title) {
    // Runs once per process, or again after reset_window_framework; CreateWithClass skips it
    // because the caller supplies the class.
    if (g_framework_class_atom == 0) {
        host::WNDCLASSEX wc;
        wc.style = host::CS_BYTEALIGNCLIENT | host::CS_HREDRAW | host::CS_VREDRAW;
        wc.lpfnWndProc = static_window_proc;
        wc.cbWndExtra = 4;
        wc.hCursor = 1;
        wc.lpszClassName = kFrameworkClass;
        g_framework_class_atom = host::register_class(wc);
    }
    // The earlier window is destroyed and the owner, user value and state flags are reset before
    // the new ones are set.
    Destroy();
    owner = owner_window;
    user_value = value;
    std::uint32_t style = 0, ex_style = 0;
    translate_style_flags(style_flags, &style, &ex_style);
    window = host::create_window(ex_style, kFrameworkClass, title, style, x, y, width, height,
                                 owner, nullptr);
    // Returns -1 on failure and 0 on success; on failure no pointer is stored and nothing is
    // shown.
    if (window == nullptr) return -1;
    // The slot holds a raw pointer, so the object must stay alive while its window exists.
    host::set_window_long(window, host::GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
    host::show_window(window, host::SW_SHOWNORMAL);
    return 0;
}

int CWind::CreateWithClass(const char* class_name, HWND owner_window, std::uint32_t value, int x,
                           int y, int width, int height, std::uint32_t style_flags,
                           const char* title) {
    Destroy();
    owner = owner_window;
    user_value = value;
    std::uint32_t style = 0, ex_style = 0;
    translate_style_flags(style_flags, &style, &ex_style);
    window = host::create_window(ex_style, class_name, title, style, x, y, width, height, owner,
                                 nullptr);
    if (window == nullptr) return -1;
    host::set_window_long(window, host::GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
    host::show_window(window, host::SW_SHOWNORMAL);
    return 0;
}

void CWind::Destroy() {
    // window is not nulled here; the WM_DESTROY case does that. The state flags are cleared only
    // after destroy_window, so a WM_DESTROY handled during that call still sees kOwnerDisabled and
    // re-enables the owner.
    if (window != nullptr) host::destroy_window(window);
    owner = nullptr;
    user_value = 0;
    state_flags = 0;
}

void CWind::release_detection(WPARAM w) {
    // Supplies a missing button-up. If a move message shows the button no longer held while its
    // down bit is still set, the up handler runs with zero coordinates.
    if (!(w & host::MK_LBUTTON) && (state_flags & kLeftDown)) OnLButtonUp(window, w, 0, 0);
    if (!(w & host::MK_RBUTTON) && (state_flags & kRightDown)) OnRButtonUp(window, w, 0, 0);
}

LRESULT CWind::WindowProc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    int y = host::hi_word(static_cast<std::uintptr_t>(l));
    switch (message) {
        case host::WM_DESTROY:
            window = nullptr;
            if (state_flags & kOwnerDisabled) {
                auto s = static_cast<std::uint32_t>(host::get_window_long(owner, host::GWL_STYLE));
                host::set_window_long(owner, host::GWL_STYLE, s & ~host::WS_DISABLED);
                state_flags &= ~kOwnerDisabled;
                host::bring_window_to_top(owner);
            }
            return host::def_window_proc(hwnd, message, w, l);
        case host::WM_PAINT: {
            host::PAINTSTRUCT ps;
            HDC dc = host::begin_paint(hwnd, &ps);
            OnPaint(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                    ps.rcPaint.bottom - ps.rcPaint.top);
            host::end_paint(hwnd, &ps);
            return 0;
        }
        case host::WM_ACTIVATEAPP:
            OnActivateApp(hwnd, w, l);
            return host::def_window_proc(hwnd, message, w, l);
        case host::WM_SETCURSOR:
            return OnSetCursor(hwnd, w, l);
        case host::WM_MOUSEACTIVATE:
            // While a button is held, a click that would activate the window is swallowed.
            if (state_flags & (kLeftDown | kRightDown)) return host::MA_NOACTIVATEANDEAT;
            return host::def_window_proc(hwnd, message, w, l);
        case host::WM_NCHITTEST:
            return OnNcHitTest(hwnd, w, l);
        case host::WM_KEYDOWN:
            OnKeyDown(hwnd, w, l);
            return 0;
        case host::WM_KEYUP:
            OnKeyUp(hwnd, w, l);
            return 0;
        case host::WM_COMMAND:
            // The high word, the notification code, is passed separately; OnCommand switches on
            // the low word.
            OnCommand(hwnd, w, host::hi_word(w), l);
            return 0;
        case host::WM_TIMER:
            OnTimer(w);
            return 0;
        case host::WM_CTLCOLOREDIT:
            return OnCtlColorEdit(hwnd, message, w, l);
        case host::WM_MOUSEMOVE:
            release_detection(w);
            OnMouseMove(hwnd, w, l, y);
            return 0;
        case host::WM_LBUTTONDOWN:
            OnLButtonDown(hwnd, w, l, y);
            return 0;
        case host::WM_LBUTTONUP:
            OnLButtonUp(hwnd, w, l, y);
            return 0;
        case host::WM_RBUTTONDOWN:
            OnRButtonDown(hwnd, w, l, y);
            return 0;
        case host::WM_RBUTTONUP:
            OnRButtonUp(hwnd, w, l, y);
            return 0;
        case host::WM_MOUSEWHEEL:
            OnMouseWheel(hwnd, w, l);
            return 0;
        default:
            return host::def_window_proc(hwnd, message, w, l);
    }
}

void CWind::OnActivateApp(HWND, WPARAM w, LPARAM l) {
    OnActivateAppDefault(w, l);
}

void CWind::OnPaint(HDC, int, int, int, int) {}

void CWind::OnMouseMove(HWND hwnd, WPARAM w, LPARAM l, int y) {
    // lo_word yields an unsigned 16-bit value, so a coordinate of -1 is stored as 65535.
    mouse_x = host::lo_word(static_cast<std::uintptr_t>(l));
    mouse_y = host::hi_word(static_cast<std::uintptr_t>(l));
    TrackMouse(hwnd, w, l, y);
}

void CWind::OnLButtonDown(HWND hwnd, WPARAM, LPARAM l, int) {
    // Command 3 passes through this window's WindowProc to OnCommand. That raises the window and
    // sends 3 to the owner, so each window up the owner chain is raised in turn.
    host::send_message(hwnd, host::WM_COMMAND, 3, 0);
    state_flags |= kLeftDown;
    left_press_x = host::lo_word(static_cast<std::uintptr_t>(l));
    left_press_y = host::hi_word(static_cast<std::uintptr_t>(l));
}

void CWind::OnLButtonUp(HWND, WPARAM, LPARAM, int) {
    state_flags &= ~kLeftDown;
}

void CWind::OnRButtonDown(HWND hwnd, WPARAM, LPARAM l, int) {
    host::send_message(hwnd, host::WM_COMMAND, 3, 0);
    state_flags |= kRightDown;
    right_press_x = host::lo_word(static_cast<std::uintptr_t>(l));
    right_press_y = host::hi_word(static_cast<std::uintptr_t>(l));
}

void CWind::OnRButtonUp(HWND, WPARAM, LPARAM, int) {
    state_flags &= ~kRightDown;
}

LRESULT CWind::OnNcHitTest(HWND, WPARAM w, LPARAM l) {
    return DefHitTest(w, l);
}

LRESULT CWind::OnSetCursor(HWND, WPARAM w, LPARAM l) {
    return DefSetCursor(w, l);
}

void CWind::OnKeyDown(HWND, WPARAM, LPARAM) {}

void CWind::OnKeyUp(HWND, WPARAM, LPARAM) {}

void CWind::OnCommand(HWND hwnd, WPARAM w, int, LPARAM) {
    // 0 destroys, 1 redraws, 2 invalidates without erasing, 3 raises; any other identifier does
    // nothing.
    switch (host::lo_word(w)) {
        case 0:
            Destroy();
            break;
        case 1:
            Redraw(1);
            break;
        case 2:
            host::invalidate_rect(window, false);
            break;
        case 3:
            if (owner != nullptr) host::send_message(owner, host::WM_COMMAND, 3, 0);
            host::bring_window_to_top(hwnd);
            break;
        default:
            break;
    }
}

LRESULT CWind::OnCtlColorEdit(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    return host::def_window_proc(hwnd, message, w, l);
}

void CWind::OnTimer(WPARAM) {}

void CWind::OnMouseWheel(HWND, WPARAM, LPARAM) {}

void CWind::Redraw(int) {}

void CWind::OnActivateAppDefault(WPARAM, LPARAM) {
    state_flags &= ~(kLeftDown | kRightDown);
}

void CWind::TrackMouse(HWND hwnd, WPARAM, LPARAM, int) {
    // Hover tracking applies only to objects with kTracking set.
    if (!(state_flags & kTracking)) return;
    // On a move without capture, the window takes activation and capture so that it keeps
    // receiving moves after the pointer leaves, and it marks itself hovered.
    if (host::get_capture() != hwnd) {
        host::release_capture();
        host::set_active_window(hwnd);
        host::set_capture(hwnd);
        state_flags |= kHover;
        Redraw(1);
        return;
    }
    host::POINT p;
    host::get_cursor_pos(&p);
    // While capture is held, the real cursor position decides. Leaving clears hover and releases
    // capture, so the next entry goes through the branch above again.
    if (host::window_from_point(p) == hwnd) {
        state_flags |= kHover;
        Redraw(1);
    } else {
        state_flags &= ~kHover;
        host::release_capture();
        Redraw(1);
    }
}

LRESULT CWind::DefHitTest(WPARAM w, LPARAM l) {
    // Uses the stored window, not the message's hwnd.
    return host::def_window_proc(window, host::WM_NCHITTEST, w, l);
}

LRESULT CWind::DefSetCursor(WPARAM w, LPARAM l) {
    return host::def_window_proc(window, host::WM_SETCURSOR, w, l);
}
