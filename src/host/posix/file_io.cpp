/*
 * Wraps POSIX file descriptors as FileId handles. Each open takes an advisory flock without
 * waiting, so a file held with a conflicting lock is refused as a sharing violation instead of
 * blocking the caller. Every failed or refused open closes its descriptor before returning. Reads
 * and writes loop over short transfers and EINTR, and path_kind maps stat results to PathKind
 * values.
 */
#include "host/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

int fd_of(FileId file) {
    return static_cast<int>(file);
}

// The status of an open(2) that failed with `err`.
OpenStatus open_failure(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return OpenStatus::missing;
        case EACCES:
        case EPERM:
            return OpenStatus::denied;
        default:
            return OpenStatus::failed;
    }
}

// Shared or exclusive, never blocking: on success the caller owns fd; otherwise fd is closed here,
// and EWOULDBLOCK, meaning another holder's conflicting lock, becomes sharing_violation.
OpenResult lock_or_refuse(int fd, int operation) {
    if (flock(fd, operation | LOCK_NB) == 0) return {fd, OpenStatus::ok};
    int err = errno;
    ::close(fd);
    return {kNoFile, err == EWOULDBLOCK ? OpenStatus::sharing_violation : OpenStatus::failed};
}

}  // namespace

OpenResult open_shared_read(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {kNoFile, open_failure(errno)};
    struct stat st {};
    // open(2) accepts a directory read-only, so it is refused here instead of failing at the first
    // read.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {};
    }
    // Only a readahead hint; its result is ignored.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return lock_or_refuse(fd, LOCK_SH);
}

OpenResult open_exclusive_write(const char* path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return {kNoFile, open_failure(errno)};
    OpenResult r = lock_or_refuse(fd, LOCK_EX);
    if (r.status != OpenStatus::ok) return r;
    // Truncate only once the lock is ours, so a refused open leaves the file as it was.
    if (ftruncate(fd, 0) != 0) {
        ::close(fd);
        return {};
    }
    return r;
}

void close_file(FileId file) {
    // Negative ids are skipped.
    if (file >= 0) ::close(fd_of(file));
}

// Always from the start of the file, and the 32-bit offset keeps positions below 4 GiB; returns
// the new position or -1.
std::int64_t seek_file(FileId file, std::uint32_t offset) {
    off_t r = ::lseek(fd_of(file), static_cast<off_t>(offset), SEEK_SET);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t file_size(FileId file) {
    struct stat st {};
    if (fstat(fd_of(file), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Reads until count bytes arrive or end of file, retrying after EINTR. A result below count means
// end of file; -1 means an error, and any bytes already read are then not reported.
std::int64_t read_file(FileId file, void* dest, std::uint32_t count) {
    auto* p = static_cast<unsigned char*>(dest);
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_of(file), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

// Loops over partial writes and EINTR until all count bytes are accepted; returns count or -1.
std::int64_t write_file(FileId file, const void* src, std::uint32_t count) {
    auto* p = static_cast<const unsigned char*>(src);
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_of(file), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

bool sync_file(FileId file) {
    return ::fsync(fd_of(file)) == 0;
}

// size is set to 0 first and filled only for a regular file; stat follows symlinks, so a link to a
// file reports as a file.
PathKind path_kind(const char* path, std::int64_t* size) {
    if (size != nullptr) *size = 0;
    struct stat st {};
    if (::stat(path, &st) != 0) return PathKind::missing;
    if (S_ISDIR(st.st_mode)) return PathKind::folder;
    if (!S_ISREG(st.st_mode)) return PathKind::other;
    if (size != nullptr) *size = static_cast<std::int64_t>(st.st_size);
    return PathKind::file;
}

bool rename_file(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}

bool remove_file(const char* path) {
    return ::unlink(path) == 0;
}

// A null path has length 0.
std::size_t path_length(const char* path) {
    return path != nullptr ? std::strlen(path) : 0;
}

std::FILE* open_stdio(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

}  // namespace host
