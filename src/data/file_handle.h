// A thin file wrapper with numbered open modes: 2 reads (retrying while another process holds
// the file exclusively), 4 writes (truncate or create). Closing is explicit.
#pragma once

#include <cstdint>

#include "host/file_io.h"

class FileHandle {
  public:
    static constexpr int kModeRead = 2;
    static constexpr int kModeWrite = 4;

    FileHandle() = default;
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int open(const char* path, int mode);  // 0 or -1, also kept in status()
    void close();
    std::uint32_t seek(std::uint32_t offset);  // new position or 0xFFFFFFFF
    std::uint32_t size();                      // low 32 bits of the size
    // Non-zero on success. A read that stops short at the end of the file still succeeds;
    // transferred() tells how many bytes moved.
    int read(std::uint32_t count, void* dest);
    int write(std::uint32_t count, const void* src);
    bool is_open() const { return file_ != host::kNoFile; }
    int status() const { return status_; }
    // Why the last open failed (ok after one that succeeded).
    host::OpenStatus open_status() const { return open_status_; }
    std::uint32_t transferred() const { return transferred_; }

  private:
    int status_ = 0;
    host::OpenStatus open_status_ = host::OpenStatus::ok;
    host::FileId file_ = host::kNoFile;
    std::uint32_t transferred_ = 0;
};

// 1 when the file opens in mode 2, else 0.
int file_exists(const char* path);
