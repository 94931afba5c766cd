#include "data/file_handle.h"

#include "host/file_io.h"
#include "host/host.h"

namespace {

constexpr int kReadAttempts = 10;
constexpr std::uint32_t kRetryPauseMs = 100;

}  // namespace

int FileHandle::open(const char* path, int mode) {
    close();
    if (mode == kModeRead) {
        host::OpenResult r;
        // Another process writing the file holds it exclusively: wait up to a second for it.
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            r = host::open_shared_read(path);
            if (r.status != host::OpenStatus::sharing_violation) break;
            host::sleep(kRetryPauseMs);
        }
        fd_ = r.fd;
    } else if (mode == kModeWrite) {
        fd_ = host::open_exclusive_write(path).fd;
    } else {
        status_ = -1;
        return -1;
    }
    status_ = fd_ >= 0 ? 0 : -1;
    return status_;
}

void FileHandle::close() {
    if (fd_ >= 0) host::close_file(fd_);
    fd_ = -1;
}

std::uint32_t FileHandle::seek(std::uint32_t offset) {
    if (fd_ < 0) return 0xFFFFFFFFu;
    std::int64_t r = host::seek_file(fd_, offset);
    return r < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}

std::uint32_t FileHandle::size() {
    if (fd_ < 0) return 0;
    std::int64_t r = host::file_size(fd_);
    return r < 0 ? 0 : static_cast<std::uint32_t>(r);
}

int FileHandle::read(std::uint32_t count, void* dest) {
    transferred_ = 0;
    std::int64_t r = fd_ >= 0 ? host::read_file(fd_, dest, count) : -1;
    if (r >= 0) transferred_ = static_cast<std::uint32_t>(r);
    status_ = r >= 0 ? 1 : 0;
    return status_;
}

int FileHandle::write(std::uint32_t count, const void* src) {
    transferred_ = 0;
    std::int64_t r = fd_ >= 0 ? host::write_file(fd_, src, count) : -1;
    if (r >= 0) transferred_ = static_cast<std::uint32_t>(r);
    status_ = (r >= 0 && static_cast<std::uint32_t>(r) == count) ? 1 : 0;
    return status_;
}

int file_exists(const char* path) {
    FileHandle f;
    int ok = f.open(path, FileHandle::kModeRead) == 0 ? 1 : 0;
    f.close();
    return ok;
}
