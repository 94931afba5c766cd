// The single-instance guard. On Windows it is the program's named mutex; on Linux an advisory
// lock on a per-user lock file named after it. Either way the system drops it when the process
// ends, however it ends.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class InstanceLockResult { acquired, already_running, unavailable };

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // `name` is the mutex name. `folder` scopes the lock: on Linux it holds the lock file; on
    // Windows an empty folder means the system-wide name itself, and any other folder gives a
    // name of its own (so that tests running side by side do not meet).
    InstanceLockResult acquire(const std::string& folder, const std::string& name);
    void release();
    // The lock file, or the mutex name.
    const std::string& path() const { return path_; }

  private:
    std::intptr_t native_ = -1;  // descriptor or mutex handle
    std::string path_;
};

}  // namespace host
