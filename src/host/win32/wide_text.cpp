/*
 * Converts text between CP932, UTF-16 and UTF-8 in two passes: a call with no buffer measures the
 * result, a string of that size is made, and a second call fills it. Empty input or a failed
 * measure gives an empty string. wide_path runs utf8_to_wide and, for long paths, the system's
 * full-path resolution.
 */
#include "host/win32/wide_text.h"

#include "host/win32/windows_api.h"

namespace host {

std::wstring cp932_to_wide(std::string_view text) {
    // A zero length would make the conversion call fail, so empty input returns before it is made.
    if (text.empty()) return {};
    const int bytes = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(932, 0, text.data(), bytes, nullptr, 0);
    if (count <= 0) return {};
    std::wstring out(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(932, 0, text.data(), bytes, out.data(), count);
    return out;
}

std::string wide_to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int units = static_cast<int>(text.size());
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string out(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, out.data(), count, nullptr, nullptr);
    return out;
}

std::wstring utf8_to_wide(std::string_view text) {
    if (text.empty()) return {};
    const int bytes = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (count <= 0) return {};
    std::wstring out(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), count);
    return out;
}

std::wstring wide_path(const char* utf8) {
    std::wstring path = utf8_to_wide(utf8 != nullptr ? utf8 : "");
    // MAX_PATH counts the terminator; a folder call takes 12 characters fewer (room for an 8.3
    // name), so the long form starts there.
    constexpr std::size_t kShortLimit = MAX_PATH - 12;
    if (path.size() < kShortLimit || path.rfind(L"\\\\?\\", 0) == 0) return path;
    const DWORD units = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (units == 0) return path;
    std::wstring full(units, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), units, full.data(), nullptr);
    // The first call counted the terminator and the second does not, so a result at or past
    // `units` means the buffer fell short; the original path is then kept.
    if (written == 0 || written >= units) return path;
    full.resize(written);
    // "\\server\share\..." becomes "\\?\UNC\server\share\..."; a drive path "\\?\C:\...".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace host
