#include "host/win32/unix_files.h"

#include "host/win32/windows_api.h"

namespace host {

std::string unix_file_text(const std::string& path) {
    // The layer's own call: a Linux path to the Windows name it gives it, allocated on the
    // process heap.
    using DosName = WCHAR*(CDECL*)(LPCSTR);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto dos_name = kernel32 == nullptr
                              ? nullptr
                              : reinterpret_cast<DosName>(reinterpret_cast<void*>(
                                    GetProcAddress(kernel32, "wine_get_dos_file_name")));
    if (dos_name == nullptr) return {};
    WCHAR* name = dos_name(path.c_str());
    if (name == nullptr) return {};
    const HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    HeapFree(GetProcessHeap(), 0, name);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Files under /proc say they are empty: read until the end, not for a size.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

}  // namespace host
