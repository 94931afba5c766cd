/*
 * Wraps host file calls in FileHandle. Its open picks a read or write mode by number and keeps
 * both a simple status and the host's reason for a failure. A read open tries up to ten times,
 * pausing 100 ms after each attempt refused for sharing, so the longest wait is about one second.
 * Reads and writes reset the transferred count and report 1 for success and 0 for failure, unlike
 * open's 0 and -1. file_exists opens and closes a handle only to test whether the file can be
 * read.
 */
#include "data/file_handle.h"

#include "host/file_io.h"
#include "host/host.h"

namespace {

constexpr int kReadAttempts = 10;
constexpr std::uint32_t kRetryPauseMs = 100;

}  // namespace

int FileHandle::open(const char* path, int mode) {
    // Closing first lets one handle be reopened without keeping the previous file open.
    close();
    if (mode == kModeRead) {
        host::OpenResult r;
        // Another process writing the file holds it exclusively: wait up to a second for it.
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            r = host::open_shared_read(path);
            if (r.status != host::OpenStatus::sharing_violation) break;
            host::sleep(kRetryPauseMs);
        }
        file_ = r.file;
        open_status_ = r.status;
    } else if (mode == kModeWrite) {
        const host::OpenResult r = host::open_exclusive_write(path);
        file_ = r.file;
        open_status_ = r.status;
    } else {
        // A mode other than 2 or 4 fails without calling the host; the earlier close has already
        // left file_ empty.
        open_status_ = host::OpenStatus::failed;
        status_ = -1;
        return -1;
    }
    // For both modes, success is judged by whether a file came back, not by the host's status.
    status_ = file_ != host::kNoFile ? 0 : -1;
    return status_;
}

void FileHandle::close() {
    if (file_ != host::kNoFile) host::close_file(file_);
    file_ = host::kNoFile;
}

std::uint32_t FileHandle::seek(std::uint32_t offset) {
    if (file_ == host::kNoFile) return 0xFFFFFFFFu;
    std::int64_t r = host::seek_file(file_, offset);
    // A failed host seek maps to the 0xFFFFFFFF sentinel, which callers compare against the offset
    // they asked for.
    return r < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}

std::uint32_t FileHandle::size() {
    if (file_ == host::kNoFile) return 0;
    std::int64_t r = host::file_size(file_);
    // A failed size query reads as 0, the same as an empty file.
    return r < 0 ? 0 : static_cast<std::uint32_t>(r);
}

int FileHandle::read(std::uint32_t count, void* dest) {
    transferred_ = 0;
    std::int64_t r = file_ != host::kNoFile ? host::read_file(file_, dest, count) : -1;
    if (r >= 0) transferred_ = static_cast<std::uint32_t>(r);
    // A short read still counts as success; callers compare transferred() with count to catch it.
    status_ = r >= 0 ? 1 : 0;
    return status_;
}

int FileHandle::write(std::uint32_t count, const void* src) {
    transferred_ = 0;
    std::int64_t r = file_ != host::kNoFile ? host::write_file(file_, src, count) : -1;
    if (r >= 0) transferred_ = static_cast<std::uint32_t>(r);
    // Unlike read, a write succeeds only when every requested byte was written.
    status_ = (r >= 0 && static_cast<std::uint32_t>(r) == count) ? 1 : 0;
    return status_;
}

int file_exists(const char* path) {
    FileHandle f;
    int ok = f.open(path, FileHandle::kModeRead) == 0 ? 1 : 0;
    f.close();
    return ok;
}
