/*
 * Tracks which entry of a caller's button table the pointer is over, pressing or clicking, in one
 * manager shared by every table. Each frame the caller passes its table and the left-button state
 * to update_buttons, which sets each scanned button's state, paints it and returns the index it
 * settled on. hit handles the button under the pointer. A finished click keeps being reported
 * until reset_buttons or reset_button_manager clears the manager.
 */
#include "screens/buttons.h"

#include "app/frame_services.h"
#include "app/input.h"

ButtonManager g_button_manager;

namespace {

void paint(const Surface& target, Button& b) {
    if (b.painter != nullptr) b.painter(target, b, g_frame_counter);
}

// The pointer is on an enabled button: hover, press or click it.
int hit(const Surface& target, Button* table, int i, bool pressed) {
    ButtonManager& m = g_button_manager;
    Button& b = table[i];
    // The hover callback fires only when the pointer reaches a different index, not on every frame
    // spent over the same button.
    if (m.last_hover_index != i) {
        if (m.hover_callback != nullptr) m.hover_callback(&b, i);
        m.last_hover_index = i;
    }
    m.hot_index = i;
    if (pressed) {
        b.state = kButtonPressed;
        m.press_phase = kPressHeld;
    } else if (b.state >= kButtonPressed) {
        b.state = kButtonClicked;
        m.press_phase = kPressClicked;
    } else {
        b.state = kButtonHover;
    }
    paint(target, b);
    return i;
}

}  // namespace

void reset_button_manager() {
    g_button_manager = ButtonManager{};
}

HoverCallback set_hover_callback(HoverCallback callback) {
    HoverCallback previous = g_button_manager.hover_callback;
    g_button_manager.hover_callback = callback;
    return previous;
}

bool point_in_button(const Button& b, int px, int py) {
    // Half-open bounds: a button at x 106 with width 94 takes px 106 to 199, so buttons sharing an
    // edge never both hit.
    return b.x <= px && px < b.x + b.width && b.y <= py && py < b.y + b.height;
}

int update_buttons(const Surface& target, Button* table, int count, bool pressed) {
    ButtonManager& m = g_button_manager;
    int px = g_input.mouse_x;
    int py = g_input.mouse_y;
    if (m.press_phase == kPressClicked && m.hot_index != -1) {
        paint(target, table[m.hot_index]);
        return m.hot_index;  // a click stays reported until the caller resets the manager
    }
    int start = 0;
    // Earlier buttons are checked only while the left button is up, so a held press is not handed
    // to them; the main scan starts at the hot button and leaves earlier ones unpainted.
    if (m.hot_index > 0) {
        if (!pressed) {
            for (int i = 0; i < m.hot_index; ++i) {
                if (table[i].state != kButtonDisabled && point_in_button(table[i], px, py)) {
                    return hit(target, table, i, pressed);
                }
            }
        }
        start = m.hot_index;
    }
    int result = -1;
    for (int i = start; i < count; ++i) {
        Button& b = table[i];
        if (b.state == kButtonDisabled) {
            paint(target, b);
            continue;
        }
        if (point_in_button(b, px, py)) return hit(target, table, i, pressed);
        b.state = kButtonIdle;
        // Dragging a held press off the buttons keeps press_phase held and ends the scan at this
        // index; otherwise the manager forgets its hot and hovered button.
        if (m.press_phase == kPressHeld && pressed) {
            result = i;  // the held press stays with this button
        } else {
            m.press_phase = kPressNone;
            m.last_hover_index = -1;
            m.hot_index = -1;
        }
        paint(target, b);
        if (result != -1) break;
    }
    return result;
}

void reset_buttons(Button* table) {
    ButtonManager& m = g_button_manager;
    // Only the hot button is reset; the others keep their states until the next update_buttons.
    if (table == nullptr || m.hot_index == -1) return;
    if (table[m.hot_index].state != kButtonDisabled) table[m.hot_index].state = kButtonIdle;
    m.hot_index = -1;
    m.last_hover_index = -1;
    m.press_phase = kPressNone;
}
