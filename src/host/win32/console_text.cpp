#include "host/console_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

namespace host {

void write_text(OutputStream stream, std::string_view utf8) {
    std::FILE* f = stream == OutputStream::out ? stdout : stderr;
    std::fflush(f);
    const HANDLE handle =
        GetStdHandle(stream == OutputStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        // A file or a pipe: the bytes, line ends as the C run-time writes them.
        std::fwrite(utf8.data(), 1, utf8.size(), f);
        std::fflush(f);
        return;
    }
    const std::wstring wide = utf8_to_wide(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
        // Consoles take a limited amount per call.
        constexpr std::size_t kChunk = 8192;
        const DWORD units = static_cast<DWORD>(std::min(kChunk, wide.size() - done));
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + done, units, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

}  // namespace host
