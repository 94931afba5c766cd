// The input snapshot screens read instead of window messages, and the software cursor.
#pragma once

#include <cstdint>

struct InputSnapshot {
    std::uint16_t buttons = 0;
    std::int32_t mouse_x = 0;
    std::int32_t mouse_y = 0;
};

inline constexpr std::uint16_t kInputShift = 0x0001;
inline constexpr std::uint16_t kInputSpace = 0x0002;
inline constexpr std::uint16_t kInputEnter = 0x0004;
inline constexpr std::uint16_t kInputEscape = 0x0008;
inline constexpr std::uint16_t kInputTab = 0x0010;
inline constexpr std::uint16_t kInputCtrl = 0x0020;  // Ctrl, or the middle button
inline constexpr std::uint16_t kInputLeft = 0x4000;
inline constexpr std::uint16_t kInputRight = 0x8000;

extern InputSnapshot g_input;
// 1 when the user's mouse buttons were swapped at start-up.
extern std::uint8_t g_buttons_swapped;

// The snapshot and the swap flag as at program load (tests run many programs in one process).
void reset_input_state();
void take_input_snapshot();
void clear_input();
int key_state(int vk);
// The key is held now (the top bit of key_state): the one way code asks about a key by number.
bool key_held(int vk);
void flush_key_states();
void draw_cursor();
