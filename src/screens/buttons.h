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

struct ButtonManager {
    std::int32_t hot_index = -1;
    std::int32_t last_hover_index = -1;
    std::uint8_t press_phase = 0;  // 0 none, 3 a press is held, 4 the hot button was clicked
    HoverCallback hover_callback = nullptr;
};

extern ButtonManager g_button_manager;

HoverCallback set_hover_callback(HoverCallback callback);
int update_buttons(const Surface& target, Button* table, int count, bool pressed);
void reset_buttons(Button* table);
bool point_in_button(const Button& button, int px, int py);
