// Text conversions of the Windows backend: the program's Shift-JIS (code page 932) to the
// system's UTF-16, whatever the user's ANSI code page is, and UTF-16 to UTF-8 for reports.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Bytes that are not valid Shift-JIS become the code page's default character.
std::wstring cp932_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

}  // namespace host
