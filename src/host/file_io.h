// Files as the program opens them: a shared read that a writer's lock refuses (the sharing
// violation), and an exclusive write. Advisory locks (flock) stand for the sharing modes.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class OpenStatus { ok, sharing_violation, failed };

struct OpenResult {
    int fd = -1;
    OpenStatus status = OpenStatus::failed;
};

// Read access, shared with other readers: refused while another process holds an exclusive lock.
OpenResult open_shared_read(const char* path);
// Write access, no sharing: truncates an existing file, else creates it (mode 0644).
OpenResult open_exclusive_write(const char* path);
void close_file(int fd);
// Absolute seek; new position or -1.
std::int64_t seek_file(int fd, std::uint32_t offset);
std::int64_t file_size(int fd);
// Reads or writes up to `count` bytes with one logical call (retried on EINTR and partial
// transfers); the number transferred, or -1.
std::int64_t read_file(int fd, void* dest, std::uint32_t count);
std::int64_t write_file(int fd, const void* src, std::uint32_t count);
// Flushes data to disk; false on failure.
bool sync_file(int fd);
bool rename_file(const char* from, const char* to);
bool remove_file(const char* path);

}  // namespace host
