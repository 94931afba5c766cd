// Files as the program opens them: a shared read that a writer refuses (the sharing
// violation), and an exclusive write. On Windows these are the native sharing modes; on Linux
// advisory locks (flock) stand for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace host {

// Why an open failed: the file is not there, another process holds it (the sharing violation),
// the system denies the access, or something else (a folder, an I/O error).
enum class OpenStatus { ok, missing, sharing_violation, denied, failed };

// A native file: a descriptor on Linux, a handle on Windows. kNoFile is never a valid one.
using FileId = std::intptr_t;
inline constexpr FileId kNoFile = -1;

struct OpenResult {
    FileId file = kNoFile;
    OpenStatus status = OpenStatus::failed;
};

// The longest path the file calls open, terminator included, counted as path_length counts it:
// 4096 bytes on Linux; on Windows 32,767 UTF-16 units, the limit of the "\\?\" form the wide
// calls are given, less the 6 that form's prefix takes at most.
#ifdef _WIN32
inline constexpr std::size_t kLongestPath = 32767 - 6;
inline constexpr const char* kPathLengthUnit = "characters";
#else
inline constexpr std::size_t kLongestPath = 4096;
inline constexpr const char* kPathLengthUnit = "bytes";
#endif
// The length of a path (UTF-8) as the system counts it: bytes on Linux, UTF-16 units on Windows.
std::size_t path_length(const char* path);

// Read access, shared with other readers: refused while another process holds an exclusive lock.
OpenResult open_shared_read(const char* path);
// Write access, no sharing: truncates an existing file, else creates it.
OpenResult open_exclusive_write(const char* path);
void close_file(FileId file);
// Absolute seek; new position or -1.
std::int64_t seek_file(FileId file, std::uint32_t offset);
std::int64_t file_size(FileId file);
// Reads or writes up to `count` bytes with one logical call (retried on EINTR and partial
// transfers); the number transferred, or -1.
std::int64_t read_file(FileId file, void* dest, std::uint32_t count);
std::int64_t write_file(FileId file, const void* src, std::uint32_t count);
// Flushes data to disk; false on failure.
bool sync_file(FileId file);
// What a path names, as the file calls see it.
enum class PathKind { missing, file, folder, other };
// `size` (when given) receives a file's size in bytes, else 0.
PathKind path_kind(const char* path, std::int64_t* size = nullptr);
// Replaces `to` if it exists.
bool rename_file(const char* from, const char* to);
bool remove_file(const char* path);
// A C stream on a path (UTF-8, as every path inside the program: through the wide call on
// Windows); null, with errno set, on failure. `mode` as fopen takes it.
std::FILE* open_stdio(const char* path, const char* mode);

}  // namespace host
