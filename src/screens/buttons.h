// The button manager: which button of a table is under the pointer, pressed or clicked, and the
// painter of each. One manager state for the whole process, shared by every table.
#pragma once

#include <cstdint>

#include "render/surface.h"

struct Button;
using ButtonPainter = void (*)(const Surface& target, Button& button, std::uint32_t frame_counter);
using HoverCallback = void (*)(Button* button, int index);

enum ButtonState : std::uint8_t {
    kButtonDisabled = 0,
    kButtonIdle = 1,
    kButtonHover = 2,
    kButtonPressed = 3,
    kButtonClicked = 4,
};

struct Button {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ButtonPainter painter = nullptr;
    std::uint8_t state = kButtonDisabled;
};

// Where the manager is with a press of the mouse button.
enum : std::uint8_t {
    kPressNone = 0,
    kPressHeld = 3,     // a press is held on a button
    kPressClicked = 4,  // the hot button was clicked (pressed and released on it)
};

struct ButtonManager {
    std::int32_t hot_index = -1;
    std::int32_t last_hover_index = -1;
    std::uint8_t press_phase = kPressNone;
    HoverCallback hover_callback = nullptr;
};

extern ButtonManager g_button_manager;

// No button hot, hovered or pressed, and no hover callback: the manager as at program load.
void reset_button_manager();
HoverCallback set_hover_callback(HoverCallback callback);
int update_buttons(const Surface& target, Button* table, int count, bool pressed);
void reset_buttons(Button* table);
bool point_in_button(const Button& button, int px, int py);
