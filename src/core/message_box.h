// The two message-box helpers every subsystem uses. Texts are Shift-JIS.
#pragma once

#include <cstdint>

// kind: low 4 bits 0 OK, 1 Yes/No, 2 OK/Cancel, 3 Yes/No/Cancel (4-15: passed on as the type);
// 0x80 warning icon, 0x40 question icon, 0x20 error icon.
// Result: 0 for OK or Yes, 1 for No, -1 for Cancel and every other answer.
int show_message_box(int kind, const char* text, const char* caption);
// Formats like printf into a 1024-byte buffer (cut, never overflowing) and shows it with OK only,
// captioned with the window title.
void show_formatted_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
