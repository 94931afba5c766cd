// Shift-JIS (code page 932) helpers. The program works on Shift-JIS bytes throughout; the
// sources hold their texts in UTF-8 and convert them once with sjis().
#pragma once

#include <string>
#include <string_view>

namespace host {

// Lead byte of a double-byte character in code page 932: the rule of the program's own texts and
// of the archive's entry names on every system. File names from the system follow the system's
// code page instead (is_path_lead_byte in system_info.h).
inline bool is_sjis_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string cp932_to_utf8(std::string_view text);
std::u32string cp932_to_utf32(std::string_view text);
std::string utf8_to_cp932(std::string_view text);

// The Shift-JIS form of a UTF-8 literal; converted once, valid for the life of the process.
const char* sjis(const char* utf8_literal);

}  // namespace host
