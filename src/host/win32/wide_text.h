// Text conversions of the Windows backend: the program's Shift-JIS (code page 932) to the
// system's UTF-16, whatever the user's ANSI code page is, and between UTF-16 and the UTF-8 that
// paths are held in.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Bytes that are not valid Shift-JIS become the code page's default character.
std::wstring cp932_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);
// Malformed UTF-8 becomes U+FFFD.
std::wstring utf8_to_wide(std::string_view text);

// A UTF-8 path as the wide file calls take it. A path the system's short limit (MAX_PATH) would
// refuse is made absolute and given the "\\?\" form, which takes up to 32,767 characters on
// every version of Windows.
std::wstring wide_path(const char* utf8);

// The longest path, in UTF-16 units, that the wide calls open in the "\\?\" form.
inline constexpr std::size_t kLongestWidePath = 32767;

}  // namespace host
