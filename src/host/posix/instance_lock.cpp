#include "host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {
namespace {

// <folder>/<name>.lock in a per-user runtime folder, <folder>/<name>-<uid>.lock in a shared one
// such as /tmp.
std::string lock_path(const std::string& folder, const std::string& name, bool per_user_folder) {
    if (per_user_folder) return folder + "/" + name + ".lock";
    return folder + "/" + name + "-" + std::to_string(static_cast<unsigned long>(getuid())) +
           ".lock";
}

}  // namespace

InstanceLockResult InstanceLock::acquire(const std::string& folder, const std::string& name) {
    release();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    bool per_user = runtime != nullptr && folder == runtime;
    path_ = lock_path(folder.empty() ? "/tmp" : folder, name, per_user);
    // Never follow a symlink planted in a shared folder; the file is the user's own.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceLockResult::unavailable;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        ::close(fd);
        return InstanceLockResult::unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? InstanceLockResult::already_running
                                  : InstanceLockResult::unavailable;
    }
    native_ = fd;
    return InstanceLockResult::acquired;
}

void InstanceLock::release() {
    // Closing drops the lock; the file stays for the next start.
    if (native_ >= 0) ::close(static_cast<int>(native_));
    native_ = -1;
}

}  // namespace host
