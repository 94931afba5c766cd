/*
 * Decides whether a locale's character set shows UTF-8 text unchanged, and formats printf-style
 * text before passing it to write_text.
 */
#include "host/console_text.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace host {

bool codeset_shows(std::string_view codeset, std::string_view utf8) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) return true;
    std::string name;
    for (const char c : codeset) {
        // Dashes and underscores are dropped and case is folded, so "UTF-8", "utf8" and "UTF_8"
        // all match.
        if (c != '-' && c != '_')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name == "utf8";
}

void print_text(OutputStream stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // A second copy of the arguments is needed because the sizing call uses up the first.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        write_text(stream, text);
    }
    va_end(again);
}

}  // namespace host
