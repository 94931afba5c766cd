#include "host/console_text.h"

#include <cstdio>

namespace host {

void write_text(OutputStream stream, std::string_view utf8) {
    std::FILE* f = stream == OutputStream::out ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), f);
}

}  // namespace host
