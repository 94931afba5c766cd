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

// Whether the text written to `stream` shows as these characters: output that is not a console
// gets the UTF-8 bytes and shows them; a console shows what its code page (Windows) or its
// locale's character set (Linux) holds. A tool prints plain words beside text that will not
// show.
bool console_shows(OutputStream stream, std::string_view utf8);
// Whether a console whose locale uses the character set `codeset` ("UTF-8", "ISO-8859-1") shows
// the UTF-8 bytes of `utf8` as they are: ASCII everywhere, the rest in UTF-8 alone.
bool codeset_shows(std::string_view codeset, std::string_view utf8);

// When the console was made for this program alone (Windows: it was started from Explorer, not
// from a prompt), asks for a key and waits for it, so that the console does not close over the
// program's last words. Elsewhere, and when a stream is redirected, nothing.
void hold_own_console();

}  // namespace host
