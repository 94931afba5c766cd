// The in-game question box: drawn by the program over the current screen, with a shadow, a
// message of several lines and one or two buttons, answered with the mouse or the keyboard.
#pragma once

#include <cstdint>

#include "render/surface.h"
#include "screens/buttons.h"
#include "sound/sound_service.h"

inline constexpr int kMessageOneButton = 0;
inline constexpr int kMessageTwoButtons = 2;

struct MessageWindowState {
    Button buttons[2];
    int kind = kMessageOneButton;
    int confirm_effect = 0;
    int cancel_effect = kEffectCancel;
    int x = 0;
    int y = 0;
};

extern MessageWindowState g_message_window;

// 0 first button (also Space or Enter), 1 second button (also Escape; in a one-button box the
// right mouse button), -1 when the program must end.
[[nodiscard]] int show_message_window(int offset_y, const char* text, int kind, int confirm_effect);
int message_frame(int step);
int decide_message_answer(int choice, const Surface& target);
void message_button_painter(const Surface& target, Button& button, std::uint32_t frame_counter);
// The highlight opacity of a hovered button at a frame count.
float hover_opacity(std::uint32_t frame_counter);
