// The two message-box helpers every subsystem uses. Texts are Shift-JIS.
#pragma once

#include <cstdint>

// A box's kind: its buttons in the low four bits (4 to 15 are passed on as the system's own
// type), or'ed with at most one icon.
inline constexpr int kBoxOk = 0x00;
inline constexpr int kBoxYesNo = 0x01;
inline constexpr int kBoxOkCancel = 0x02;
inline constexpr int kBoxYesNoCancel = 0x03;
inline constexpr int kBoxButtonsMask = 0x0F;
inline constexpr int kBoxErrorIcon = 0x20;
inline constexpr int kBoxQuestionIcon = 0x40;
inline constexpr int kBoxWarningIcon = 0x80;

// Result: 0 for OK or Yes, 1 for No, -1 for Cancel and every other answer.
int show_message_box(int kind, const char* text, const char* caption);
// Formats like printf into a 1024-byte buffer (cut, never overflowing) and shows it with OK only,
// captioned with the window title.
void show_formatted_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
