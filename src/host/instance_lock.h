// The single-instance guard: an advisory lock on a per-user lock file named after the program's
// mutex name. The kernel drops the lock when the process ends, however it ends.
#pragma once

#include <string>

namespace host {

enum class InstanceLockResult { acquired, already_running, unavailable };

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // `folder` holds the lock file; `name` is the mutex name.
    InstanceLockResult acquire(const std::string& folder, const std::string& name);
    void release();
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

// The lock file for `name` in `folder`: <folder>/<name>.lock in a per-user runtime folder,
// <folder>/<name>-<uid>.lock in a shared one such as /tmp.
std::string instance_lock_path(const std::string& folder, const std::string& name,
                               bool per_user_folder);

}  // namespace host
