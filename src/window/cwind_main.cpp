/*
 * Implements the program's single global main window on top of CWind. Its WindowProc handles most
 * messages itself and falls through to the default procedure on break. It feeds two stores of
 * recorded input: key bitmasks, and first-click positions whose flags live in window_flags.
 * clear_recorded_input wipes both on activation changes, system keys, frame clicks and the depth
 * warning. Closing runs WM_CLOSE, then close_window, then WM_DESTROY and the quit message.
 */
#include "window/cwind_main.h"

#include "core/message_box.h"
#include "host/sjis.h"
#include "render/present.h"
#include "sound/sound_service.h"

CWindMain g_main_window;

// Maps the six control keys to their bit in control_keys; every other key gives 0.
std::uint16_t control_bit_for_key(WPARAM key) {
    switch (key) {
        case host::VK_SHIFT:
            return CWindMain::kShift;
        case host::VK_SPACE:
            return CWindMain::kSpace;
        case host::VK_RETURN:
            return CWindMain::kEnter;
        case host::VK_ESCAPE:
            return CWindMain::kEscape;
        case host::VK_TAB:
            return CWindMain::kTab;
        case host::VK_CONTROL:
            return CWindMain::kCtrl;
        default:
            return 0;
    }
}

std::uint16_t function_bit_for_key(WPARAM key) {
    if (key >= static_cast<WPARAM>(host::VK_F1) && key <= static_cast<WPARAM>(host::VK_F12)) {
        // The bit index is the distance from F1: F1 gives 0x001, F3 gives 0x004 and F12 gives
        // 0x800.
        return static_cast<std::uint16_t>(1u << (key - host::VK_F1));
    }
    return 0;
}

CWindMain::CWindMain() {
    clear_recorded_input();
}

CWindMain::~CWindMain() {
    free_back_buffer(back_buffer);
    CWind::Destroy();
}

void CWindMain::reset() {
    if (window != nullptr) CWind::Destroy();
    // Freed before being replaced on the next line.
    free_back_buffer(back_buffer);
    back_buffer = BackBuffer{};
    window_flags = 0;
    colour_depth = 0;
    depth_warning_shown = false;
    state_flags = 0;
    mouse_x = mouse_y = 0;
    clear_recorded_input();
    left_click_x = left_click_y = right_click_x = right_click_y = 0;
}

void CWindMain::post_close() {
    // Posted, not sent, so the close runs later from the message loop through the WM_CLOSE case.
    if (window != nullptr) host::post_message(window, host::WM_CLOSE, 0, 0);
}

void CWindMain::clear_recorded_input() {
    // Held-button bits go too, so a drag in progress is dropped along with the keys and pending
    // clicks.
    state_flags &= ~(kLeftDown | kRightDown);
    window_flags &= ~(kLeftClick | kRightClick);
    function_keys = 0;
    control_keys = 0;
}

void CWindMain::OnPaint(HDC dc, int, int, int, int) {
    paint_to_dc(back_buffer, dc);
}

void CWindMain::OnKeyDown(HWND, WPARAM key, LPARAM) {
    std::uint16_t bit = control_bit_for_key(key);
    control_keys |= bit;
    // A function-key bit is looked up only when the key is not a control key.
    if (bit == 0) function_keys |= function_bit_for_key(key);
}

void CWindMain::OnKeyUp(HWND, WPARAM key, LPARAM) {
    control_keys &= ~control_bit_for_key(key);
    function_keys &= ~function_bit_for_key(key);
}

void CWindMain::OnMouseWheel(HWND, WPARAM, LPARAM) {}

void CWindMain::Redraw(int) {
    present_to_window(window, back_buffer);
}

int CWindMain::CreateMain(host::WNDCLASSEX& description, const char* title, int x, int y, int width,
                          int height, int flag) {
    if (description.lpfnWndProc == nullptr) description.lpfnWndProc = static_window_proc;
    // A failed registration returns -1 before any earlier window is destroyed.
    if (host::register_class(description) == 0) return -1;
    Destroy();
    std::uint32_t style_flags;
    // On screens wider than 800 pixels with flag 0, the window gets a caption and its rectangle
    // grows. For example, with a 19-pixel caption, x moves left 3, y moves up 12, width grows by 6
    // and height by 25. Otherwise the window is a topmost popup at the given rectangle.
    if (host::get_system_metrics(host::SM_CXSCREEN) > 800 && flag == 0) {
        // A fixed frame: 3 pixels on each side and the caption above.
        int c = host::get_system_metrics(host::SM_CYCAPTION);
        x -= 3;
        y -= (c + 6) / 2;
        width += 6;
        height += c + 6;
        style_flags =
            kStylePopup | kStyleCaption | kStyleSysMenu | kStyleClipChildren | kStyleMinimizeBox;
    } else {
        style_flags = kStylePopup | kStyleTopmost | kStyleClipChildren;
    }
    std::uint32_t style = 0, ex_style = 0;
    translate_style_flags(style_flags, &style, &ex_style);
    // Set after the Destroy above has cleared the flags and before creation, so TrackMouse works
    // from the first move.
    state_flags |= kTracking;
    window = host::create_window(ex_style, description.lpszClassName, title, style, x, y, width,
                                 height, nullptr, description.hInstance);
    if (window == nullptr) return -1;
    host::set_window_long(window, host::GWL_USERDATA, reinterpret_cast<std::intptr_t>(this));
    host::show_window(window, host::SW_SHOWNORMAL);
    return 0;
}

// Every message the window handles itself; the rest, and those it only watches, go on to the
// default procedure.
LRESULT CWindMain::WindowProc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l) {
    using namespace host;
    const int y = hi_word(static_cast<std::uintptr_t>(l));
    switch (message) {
        case WM_DESTROY:
            window = nullptr;
            post_quit_message(0);
            break;
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_SYSCOMMAND:
            note_minimised(message, w);
            break;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_CLOSE:
            close_window(hwnd);
            return 0;
        case WM_ACTIVATEAPP:
            activate_app(w, l);
            break;
        case WM_SETCURSOR:
            // Over the client area of an active window, the cursor is hidden and 0 is returned so
            // the default procedure does not set it again.
            if (lo_word(static_cast<std::uintptr_t>(l)) == HTCLIENT && (window_flags & kActive)) {
                set_cursor_hidden(true);
                return 0;
            }
            return OnSetCursor(hwnd, w, l);
        case WM_MOUSEACTIVATE:
            if (state_flags & (kLeftDown | kRightDown)) return MA_NOACTIVATEANDEAT;
            break;
        case WM_DISPLAYCHANGE:
            display_changed();
            break;
        case WM_NCHITTEST:
            return OnNcHitTest(hwnd, w, l);
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            // w is the hit-test code; a press with any nonzero code forgets recorded input.
            if (w != 0) clear_recorded_input();
            break;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, w, l);
            return 0;
        case WM_KEYUP:
            OnKeyUp(hwnd, w, l);
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (system_key(message, w)) return 0;
            break;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            return 0;
        case WM_COMMAND:
            // 0 posts a close, 1000 is ignored, and anything else, including the 3 sent on
            // button-down, goes to CWind::OnCommand.
            menu_command(hwnd, w, l);
            return 0;
        case WM_TIMER:
            OnTimer(w);
            return 0;
        case WM_MOUSEMOVE:
            pointer_moved(w, l);
            return 0;
        case WM_LBUTTONDOWN:
            record_click(kLeftClick, l, &left_click_x, &left_click_y);
            OnLButtonDown(hwnd, w, l, y);
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(hwnd, w, l, y);
            return 0;
        case WM_RBUTTONDOWN:
            record_click(kRightClick, l, &right_click_x, &right_click_y);
            OnRButtonDown(hwnd, w, l, y);
            return 0;
        case WM_RBUTTONUP:
            OnRButtonUp(hwnd, w, l, y);
            return 0;
        case WM_MOUSEWHEEL:
            OnMouseWheel(hwnd, w, l);
            // The wheel message still goes on to the default procedure.
            break;
        default:
            break;
    }
    return def_window_proc(hwnd, message, w, l);
}

void CWindMain::note_minimised(std::uint32_t message, WPARAM w) {
    using namespace host;
    if (message == WM_ACTIVATE) {
        // Only the low bit of the high word is tested.
        if (hi_word(w) & 1) {
            window_flags |= kMinimised;
        } else {
            window_flags &= ~kMinimised;
        }
    } else if ((message == WM_SIZE && w == SIZE_MINIMIZED) ||
               (message == WM_SYSCOMMAND && w == SC_MINIMIZE)) {
        window_flags |= kMinimised;
    }
}

void CWindMain::paint(HWND hwnd) {
    host::PAINTSTRUCT ps;
    HDC dc = host::begin_paint(hwnd, &ps);
    OnPaint(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
            ps.rcPaint.bottom - ps.rcPaint.top);
    host::end_paint(hwnd, &ps);
}

// Disabled first, so that nothing reaches the window while its sound and music stop.
void CWindMain::close_window(HWND hwnd) {
    using namespace host;
    auto style = static_cast<std::uint32_t>(get_window_long(hwnd, GWL_STYLE));
    set_window_long(hwnd, GWL_STYLE, style | WS_DISABLED);
    stop_slot(0);
    stop_music();
    destroy_window(hwnd);
}

void CWindMain::activate_app(WPARAM w, LPARAM l) {
    using namespace host;
    OnActivateAppDefault(w, l);
    clear_recorded_input();
    // Only w equal to 1 counts as activation; any other value deactivates.
    if (w == 1) {
        window_flags = (window_flags & ~kMinimised) | kActive;
        // Repaints on return unless the display is in 8-bit colour.
        if (window != nullptr && colour_depth != 8) invalidate_rect(window, false);
    } else {
        window_flags &= ~kActive;
        if (get_capture() != nullptr) release_capture();
        // Deactivation drops capture and frees the cursor over the whole screen.
        RECT whole{0, 0, get_system_metrics(SM_CXSCREEN), get_system_metrics(SM_CYSCREEN)};
        clip_cursor(&whole);
    }
}

void CWindMain::display_changed() {
    colour_depth = static_cast<std::uint8_t>(host::display_bits_per_pixel());
    // Shown once, since only reset clears depth_warning_shown.
    if (colour_depth == 8 && !depth_warning_shown) {
        depth_warning_shown = true;
        show_formatted_message("%s", host::sjis("画面が256色モードでは表示できません！"));
        clear_recorded_input();
    }
}

// Alt+F4 does not close the window; F10 counts as a function key, not the menu key.
bool CWindMain::system_key(std::uint32_t message, WPARAM key) {
    using namespace host;
    if (message == WM_SYSKEYDOWN) {
        clear_recorded_input();
        // Every system key-down first clears recorded input; returning true keeps Alt+F4 from the
        // default procedure.
        if (key == static_cast<WPARAM>(VK_F4)) return true;
    }
    // All other system keys go on to the default procedure.
    if (key != static_cast<WPARAM>(VK_F10)) return false;
    if (message == WM_SYSKEYDOWN) {
        function_keys |= function_bit_for_key(key);
    } else {
        function_keys &= ~function_bit_for_key(key);
    }
    return true;
}

void CWindMain::menu_command(HWND hwnd, WPARAM w, LPARAM l) {
    switch (host::lo_word(w)) {
        case kCommandClose:
            post_close();
            break;
        case kCommandIgnored:
            break;
        default:
            OnCommand(hwnd, w, host::hi_word(w), l);
            break;
    }
}

void CWindMain::pointer_moved(WPARAM w, LPARAM l) {
    release_detection(w);
    const std::uint16_t x = host::lo_word(static_cast<std::uintptr_t>(l));
    // For example, x = -5 arrives as 0xFFFB, has the top bit set and becomes 0; y is stored as the
    // unsigned word.
    mouse_x = (x & 0x8000) ? 0 : x;  // left of the client area counts as column 0
    mouse_y = host::hi_word(static_cast<std::uintptr_t>(l));
}

// The first press of a button since the snapshot last took it is where the click was.
void CWindMain::record_click(std::uint32_t flag, LPARAM l, std::int32_t* x, std::int32_t* y) {
    // Later presses keep the first position until the flag is cleared; clicks at (10,20) then
    // (30,40) keep (10,20).
    if (window_flags & flag) return;
    window_flags |= flag;
    *x = host::lo_word(static_cast<std::uintptr_t>(l));
    *y = host::hi_word(static_cast<std::uintptr_t>(l));
}
