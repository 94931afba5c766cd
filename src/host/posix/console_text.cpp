#include "host/console_text.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>

namespace host {

void write_text(OutputStream stream, std::string_view utf8) {
    std::FILE* f = stream == OutputStream::out ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), f);
}

bool console_shows(OutputStream stream, std::string_view utf8) {
    if (!isatty(stream == OutputStream::out ? STDOUT_FILENO : STDERR_FILENO)) return true;
    // The user's locale as the environment gives it, without changing the program's own.
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return codeset_shows("ANSI_X3.4-1968", utf8);
    const bool shows = codeset_shows(nl_langinfo_l(CODESET, user), utf8);
    freelocale(user);
    return shows;
}

void hold_own_console() {
    // A terminal on Linux belongs to whoever opened it and stays when the program ends.
}

}  // namespace host
