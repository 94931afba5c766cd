// Shift-JIS (code page 932) helpers. The program works on Shift-JIS bytes throughout; the
// sources hold their texts in UTF-8 and convert them once with sjis().
#pragma once

#include <string>
#include <string_view>

namespace host {

// Lead byte of a double-byte character in code page 932: the rule of the program's own texts and
// of the archive's entry names on every system. File names from the system are UTF-8 inside the
// program instead.
inline bool is_sjis_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string cp932_to_utf8(std::string_view text);
std::u32string cp932_to_utf32(std::string_view text);
std::string utf8_to_cp932(std::string_view text);

// A message is Shift-JIS, but a path from the system in it keeps its own characters: the path goes
// in as UTF-8 between these two control bytes, which no Shift-JIS character holds (nor a Windows
// file name; utf8_span replaces them in a Linux one).
inline constexpr char kUtf8SpanOpen = '\x0E';
inline constexpr char kUtf8SpanClose = '\x0F';
// `utf8` between the span bytes, any span byte inside it turned into '?'.
std::string utf8_span(std::string_view utf8);
// Appends code point `cp` to `out` in UTF-8.
void append_utf8(std::string& out, char32_t cp);
// A message in UTF-8: Shift-JIS outside the spans, UTF-8 (a malformed byte as U+FFFD) inside.
std::string message_to_utf8(std::string_view text);

// The Shift-JIS form of a UTF-8 literal; converted once, valid for the life of the process.
const char* sjis(const char* utf8_literal);

}  // namespace host
