// Facts about the running system that the tools report.
#pragma once

#include <string>

namespace host {

// How the system's file names are encoded: UTF-8 (Linux), or the ANSI code page (Windows,
// Shift-JIS on Japanese systems, where a trail byte may look like a backslash).
enum class PathEncoding { utf8, ansi_code_page };
PathEncoding path_encoding();
// Lead byte of a double-byte character in the system's file names: the ANSI code page's test on
// Windows (a Shift-JIS lead byte is a plain letter on code page 1252: "é" is 0xE9); never in
// UTF-8, where no byte of a character is a separator.
bool is_path_lead_byte(unsigned char c);
// A path from the system in UTF-8, and a UTF-8 path in the system's encoding: on Windows through
// UTF-16 from and to the ANSI code page, on Linux as it is. A character the code page lacks
// becomes '?'.
std::string path_to_utf8(const std::string& path);
std::string utf8_to_path(const std::string& text);
// A path from the system in Shift-JIS, for the program's messages, whose texts are Shift-JIS on
// every system; a character that code page 932 lacks becomes '?'.
std::string path_to_sjis(const std::string& path);

// The running executable's full path, empty if the system does not say.
std::string executable_path();
// The processor's model name, "unknown" if the system does not say.
std::string cpu_model();

}  // namespace host
