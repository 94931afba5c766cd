/*
 * Converts each SDL event into up to three window messages plus key-state changes, without needing
 * a display. translate_event dispatches by event type to helpers for keys, buttons and window
 * events. Those helpers update the caller's TranslateState (modifiers, held buttons, pointer
 * position, minimised flag), so later mouse moves and wheel turns carry the right flags and
 * positions. virtual_key maps keys to codes from the layout's keycode first and falls back to the
 * physical scancode last.
 */
#include "host/sdl/event_translate.h"

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

constexpr int VK_CAPITAL = 0x14;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// This is the first of ten consecutive keypad digit codes, so keypad digit i maps to VK_NUMPAD0 +
// i.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

// Key-message lParam bits: repeat count in the low word, Alt held, key already down, released.
constexpr LPARAM KEY_REPEAT_ONE = 1;
constexpr LPARAM KEY_CONTEXT_ALT = LPARAM(1) << 29;
constexpr LPARAM KEY_WAS_DOWN = LPARAM(1) << 30;
constexpr LPARAM KEY_RELEASED = LPARAM(1) << 31;

struct KeyCode {
    SDL_Keycode sym;
    int vk;
};

// The table is searched in order. Several SDL keys share one code (three Enter keys, both Shifts,
// Ctrls and Alts) because the mapping only goes from SDL to code.
constexpr KeyCode kKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    // Punctuation as on a US layout.
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
};

constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Held buttons are already MK_ bits, and Shift and Ctrl come from the last key event; for example,
// the left button with Shift held gives MK_LBUTTON | MK_SHIFT.
WPARAM mouse_flags(const TranslateState& s) {
    WPARAM w = s.buttons;
    if (s.modifiers & KMOD_SHIFT) w |= MK_SHIFT;
    if (s.modifiers & KMOD_CTRL) w |= MK_CONTROL;
    return w;
}

// The modifier bit a modifier key itself stands for, 0 for other keys.
std::uint16_t own_modifier(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
            return KMOD_LSHIFT;
        case SDLK_RSHIFT:
            return KMOD_RSHIFT;
        case SDLK_LCTRL:
            return KMOD_LCTRL;
        case SDLK_RCTRL:
            return KMOD_RCTRL;
        case SDLK_LALT:
            return KMOD_LALT;
        case SDLK_RALT:
            return KMOD_RALT;
        default:
            return 0;
    }
}

void translate_key(const SDL_KeyboardEvent& e, bool down, TranslateState& s, Translation& out) {
    // The event's own modifier set, with the key's own bit made to agree with the event
    // whichever way the event source reports it.
    std::uint16_t mods = e.keysym.mod;
    // For example, on a left Shift press the bit KMOD_LSHIFT is forced on even if the event left
    // it out, and on release it is forced off. This keeps the pair logic below right.
    if (const std::uint16_t own = own_modifier(e.keysym.sym)) {
        mods = down ? (mods | own) : (mods & ~own);
    }
    // Modifiers are stored even for keys that have no code, so mouse flags follow every Shift or
    // Ctrl change.
    s.modifiers = mods;

    const int vk = virtual_key(e.keysym);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // Both keys of a pair share one code: it is up only when neither is held.
        const std::uint16_t pair = vk == VK_SHIFT     ? KMOD_SHIFT
                                   : vk == VK_CONTROL ? KMOD_CTRL
                                                      : KMOD_ALT;
        // For example, releasing left Shift while right Shift is still held keeps mods &
        // KMOD_SHIFT nonzero, so VK_SHIFT stays down.
        out.add_key(vk, (mods & pair) != 0);
    } else if (vk != 0) {
        out.add_key(vk, down);
    }
    // A key without a code produces no message and no key change.
    if (vk == 0) return;

    const bool alt = (mods & KMOD_ALT) != 0;
    // Alt and F10 count as system keys even when Alt is not held, so they get the SYS message
    // kinds.
    const bool system = alt || vk == VK_MENU || vk == VK_F10;
    LPARAM l = KEY_REPEAT_ONE;
    if (alt) l |= KEY_CONTEXT_ALT;
    std::uint32_t message;
    if (down) {
        // Only a repeat sets the was-down bit on a press; a release always sets both the was-down
        // and released bits.
        if (e.repeat) l |= KEY_WAS_DOWN;
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    } else {
        l |= KEY_WAS_DOWN | KEY_RELEASED;
        message = system ? WM_SYSKEYUP : WM_KEYUP;
    }
    out.target = Translation::Target::event_window;
    out.window_id = e.windowID;
    out.input = true;
    out.add(message, static_cast<WPARAM>(vk), l);
}

void translate_button(const SDL_MouseButtonEvent& e, bool down, TranslateState& s,
                      Translation& out) {
    WPARAM flag;
    int vk;
    std::uint32_t message;
    switch (e.button) {
        case SDL_BUTTON_LEFT:
            // Each button supplies its MK_ flag for the held set, a virtual key for the key state,
            // and the message for its direction.
            flag = MK_LBUTTON, vk = VK_LBUTTON, message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            flag = MK_RBUTTON, vk = VK_RBUTTON, message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            flag = MK_MBUTTON, vk = VK_MBUTTON, message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            // Any other button returns with nothing added and the target still none.
            return;
    }
    // The held set changes before mouse_flags is built, so a down message includes its own button
    // and an up message no longer does.
    s.buttons = down ? (s.buttons | flag) : (s.buttons & ~flag);
    s.mouse_x = e.x;
    s.mouse_y = e.y;
    out.add_key(vk, down);
    out.target = Translation::Target::event_window;
    out.window_id = e.windowID;
    out.input = true;
    out.add(message, mouse_flags(s), make_lparam(e.x, e.y));
}

void translate_window(const SDL_WindowEvent& e, TranslateState& s, Translation& out) {
    out.target = Translation::Target::event_window;
    out.window_id = e.windowID;
    // Activation messages say whether the window is minimised: SDL reports a minimise as the
    // minimise followed by the focus loss, and that loss must not count as a restore.
    auto minimised = [&s] { return s.minimised ? WPARAM(1) << 16 : WPARAM(0); };
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.add(WM_ACTIVATEAPP, 1, 0);
            out.add(WM_ACTIVATE, WA_ACTIVE | minimised(), 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.add(WM_ACTIVATE, WA_INACTIVE | minimised(), 0);
            out.add(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            s.minimised = true;
            out.add(WM_SIZE, SIZE_MINIMIZED, 0);
            // After a minimise, s.minimised stays true, so the focus loss SDL sends next also
            // carries the flag.
            out.add(WM_ACTIVATE, WA_INACTIVE | minimised(), 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            s.minimised = false;
            out.add(WM_ACTIVATE, WA_ACTIVE, 0);
            // The restore size comes from the client size the backend filled in, since the restore
            // event carries none.
            out.add(WM_SIZE, SIZE_RESTORED, make_lparam(s.client_width, s.client_height));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            s.minimised = false;  // the window keeps its size; only the state matters
            // A maximise only clears the minimised state and delivers nothing.
            out.target = Translation::Target::none;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // An expose adds no message: the window is only marked for repaint.
            out.invalidate = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.add(WM_CLOSE, 0, 0);
            break;
        default:
            out.target = Translation::Target::none;
            break;
    }
}

}  // namespace

int virtual_key(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    // Letters follow the layout's keycode; for example, on an AZERTY layout the key labelled A
    // gives 'A'.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
    for (const KeyCode& k : kKeyTable) {
        if (k.sym == sym) return k.vk;
    }
    for (int i = 0; i < 10; ++i) {
        if (kKeypadDigits[i] == sym) return VK_NUMPAD0 + i;
    }
    // A layout of another script gives its own characters: use the key's position.
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        return 'A' + (key.scancode - SDL_SCANCODE_A);
    }
    // SDL numbers its digit scancodes 1 to 9 and then 0, so 0 is handled on its own below.
    if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) {
        return '1' + (key.scancode - SDL_SCANCODE_1);
    }
    if (key.scancode == SDL_SCANCODE_0) return '0';
    return 0;
}

Translation translate_event(const SDL_Event& event, TranslateState& state) {
    Translation out;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translate_key(event.key, event.type == SDL_KEYDOWN, state, out);
            break;
        case SDL_MOUSEMOTION:
            // The pointer is stored so that later wheel and button messages use the latest
            // position.
            state.mouse_x = event.motion.x;
            state.mouse_y = event.motion.y;
            out.target = Translation::Target::event_window;
            out.window_id = event.motion.windowID;
            out.input = true;
            out.add(WM_MOUSEMOVE, mouse_flags(state), make_lparam(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translate_button(event.button, event.type == SDL_MOUSEBUTTONDOWN, state, out);
            break;
        case SDL_MOUSEWHEEL: {
            int notches = event.wheel.y;
            // A flipped wheel reports reversed values, and negating them restores the physical
            // direction.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            // The travel is a signed 16-bit count: keep a burst of notches from changing sign.
            notches = std::clamp(notches, -INT16_MAX / WHEEL_DELTA, INT16_MAX / WHEEL_DELTA);
            const auto delta =
                static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * WHEEL_DELTA));
            out.target = Translation::Target::event_window;
            out.window_id = event.wheel.windowID;
            out.input = true;
            // The wheel message carries the pointer in screen coordinates.
            out.add(WM_MOUSEWHEEL, mouse_flags(state) | (WPARAM(delta) << 16),
                    make_lparam(state.origin_x + state.mouse_x, state.origin_y + state.mouse_y));
            break;
        }
        case SDL_WINDOWEVENT:
            translate_window(event.window, state, out);
            break;
        case SDL_DISPLAYEVENT:
            out.target = Translation::Target::main_window;
            // The bits and size come from the display state the backend filled in, not from the
            // event.
            out.add(WM_DISPLAYCHANGE, static_cast<WPARAM>(state.display_bits),
                    make_lparam(state.display_width, state.display_height));
            break;
        case SDL_QUIT:
            out.target = Translation::Target::main_window;
            // A quit request reaches the main window as a close, the same as its close button.
            out.add(WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace host
