// What the tools print, UTF-8 inside. On Windows a console is written in UTF-16 through its own
// call, which every console shows whatever its code page; output redirected to a file or a pipe
// gets the UTF-8 bytes, as on Linux (and as the JSON and CSV the tools write).
#pragma once

#include <string_view>

namespace host {

enum class OutputStream { out, err };

// Writes `utf8` whole to the standard output or error; the C streams are flushed first, so that
// text printed either way keeps its order.
void write_text(OutputStream stream, std::string_view utf8);
// The same with printf's formatting.
void print_text(OutputStream stream, const char* format, ...)
#if defined(__MINGW32__)
    // MinGW's C++ run-time formats as the GNU one does (%zu and the like).
    __attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace host
