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

namespace host {
namespace {

// The console behind a standard handle; nullptr when the handle is a file, a pipe or nothing.
HANDLE console_of(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

}  // namespace

bool console_shows(OutputStream stream, std::string_view utf8) {
    if (console_of(stream == OutputStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE) == nullptr)
        return true;
    const UINT code_page = GetConsoleOutputCP();
    if (code_page == CP_UTF8 || code_page == 0) return code_page == CP_UTF8;
    // The console draws a character its code page holds; one the page has not comes out as a
    // box or a look-alike (a best fit is not the character).
    const std::wstring wide = utf8_to_wide(utf8);
    if (wide.empty()) return true;
    BOOL missing = FALSE;
    const int bytes =
        WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &missing);
    // A page that takes no such question (the ISO-2022 kind) is not trusted to show it either.
    return bytes > 0 && !missing;
}

void hold_own_console() {
    const HANDLE in = console_of(STD_INPUT_HANDLE);
    const HANDLE out = console_of(STD_OUTPUT_HANDLE);
    if (in == nullptr || out == nullptr) return;
    // Started from a prompt, the prompt shares the console and keeps it; started from Explorer,
    // the console is this process's alone and goes with it.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return;
    write_text(OutputStream::out, "\nPress a key to close this window.\n");
    FlushConsoleInputBuffer(in);
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(in, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

}  // namespace host
