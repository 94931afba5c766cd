/*
 * Maps the host's file calls onto Win32 handles. A FileId is the HANDLE itself cast to an integer,
 * and UTF-8 paths are widened before each call. Failed opens are sorted by the last error code
 * into missing, sharing violation, denied or failed. Reads and writes share one loop that repeats
 * the call until the count has moved.
 */
#include "host/file_io.h"

#include <windows.h>

#include "host/win32/wide_text.h"

namespace host {
namespace {

HANDLE handle_of(FileId file) {
    return reinterpret_cast<HANDLE>(file);
}

// Must run straight after CreateFileW, since it reads GetLastError and any failing call in between
// would change the code.
OpenResult result_of(HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) return {reinterpret_cast<FileId>(h), OpenStatus::ok};
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return {kNoFile, OpenStatus::missing};
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return {kNoFile, OpenStatus::sharing_violation};
        case ERROR_ACCESS_DENIED:
            return {kNoFile, OpenStatus::denied};
        default:
            return {kNoFile, OpenStatus::failed};
    }
}

// ReadFile and WriteFile move at most a DWORD per call and may move less; loop until done.
template <typename Transfer>
std::int64_t transfer_all(std::uint32_t count, Transfer call) {
    std::uint32_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        if (!call(done, static_cast<DWORD>(count - done), &moved)) return -1;
        // On a read, zero bytes moved means end of file, so the loop returns the shorter count
        // instead of spinning. It returns -1 only when the call itself fails.
        if (moved == 0) break;
        done += moved;
    }
    return done;
}

}  // namespace

// Paths are UTF-8; the wide calls take any name the system has.
OpenResult open_shared_read(const char* path) {
    const std::wstring wide = wide_path(path);
    OpenResult r = result_of(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // A folder is refused as access denied; it is no file that somebody keeps from us.
    if (r.status == OpenStatus::denied) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            r.status = OpenStatus::failed;
    }
    return r;
}

OpenResult open_exclusive_write(const char* path) {
    const std::wstring wide = wide_path(path);
    // TRUNCATE_EXISTING empties a file that is already there. Share mode 0 keeps everyone else out
    // while the handle is held, and a file someone else holds comes back as sharing_violation.
    OpenResult r = result_of(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                         FILE_ATTRIBUTE_ARCHIVE, nullptr));
    // Only a file that is not there is created; one held by somebody else is left alone.
    if (r.status != OpenStatus::missing) return r;
    return result_of(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_ARCHIVE, nullptr));
}

void close_file(FileId file) {
    // Both kNoFile and 0 count as no handle, so closing either does nothing.
    if (file != kNoFile && file != 0) CloseHandle(handle_of(file));
}

std::int64_t seek_file(FileId file, std::uint32_t offset) {
    LARGE_INTEGER to{};
    // The offset is 32-bit and always counted from the start. The return value is the new
    // position, or -1 on failure.
    to.QuadPart = offset;
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(handle_of(file), to, &at, FILE_BEGIN)) return -1;
    return at.QuadPart;
}

std::int64_t file_size(FileId file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_of(file), &size)) return -1;
    return size.QuadPart;
}

std::int64_t read_file(FileId file, void* dest, std::uint32_t count) {
    auto* p = static_cast<unsigned char*>(dest);
    return transfer_all(count, [&](std::uint32_t done, DWORD n, DWORD* moved) {
        return ReadFile(handle_of(file), p + done, n, moved, nullptr) != 0;
    });
}

std::int64_t write_file(FileId file, const void* src, std::uint32_t count) {
    auto* p = static_cast<const unsigned char*>(src);
    return transfer_all(count, [&](std::uint32_t done, DWORD n, DWORD* moved) {
        return WriteFile(handle_of(file), p + done, n, moved, nullptr) != 0;
    });
}

bool sync_file(FileId file) {
    return FlushFileBuffers(handle_of(file)) != 0;
}

PathKind path_kind(const char* path, std::int64_t* size) {
    if (size != nullptr) *size = 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data))
        return PathKind::missing;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::folder;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return PathKind::other;
    // The size is joined from its two 32-bit halves: high 1 and low 16 give 4,294,967,312 bytes.
    if (size != nullptr)
        *size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow);
    return PathKind::file;
}

bool rename_file(const char* from, const char* to) {
    // The call replaces an existing target, and with write-through it returns only once the move
    // is on disk.
    return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool remove_file(const char* path) {
    return DeleteFileW(wide_path(path).c_str()) != 0;
}

std::size_t path_length(const char* path) {
    // Counts UTF-16 units, not bytes, so three é characters (six UTF-8 bytes) give 3. A null path
    // counts as empty.
    return utf8_to_wide(path != nullptr ? path : "").size();
}

std::FILE* open_stdio(const char* path, const char* mode) {
    // The mode is widened too, because _wfopen takes both arguments as wide strings.
    return _wfopen(wide_path(path).c_str(), utf8_to_wide(mode).c_str());
}

}  // namespace host
