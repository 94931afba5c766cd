#include "host/instance_lock.h"

#include <windows.h>

#include "host/win32/wide_text.h"

namespace host {

InstanceLockResult InstanceLock::acquire(const std::string& folder, const std::string& name) {
    release();
    path_ = name;
    if (!folder.empty()) {
        // A backslash would name a kernel namespace; the folder (UTF-8, as every path) only has to
        // make the name unique.
        path_ += " ";
        for (const char c : folder) path_ += c == '\\' ? '/' : c;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, utf8_to_wide(path_).c_str());
    if (mutex == nullptr) return InstanceLockResult::unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return InstanceLockResult::already_running;
    }
    native_ = reinterpret_cast<std::intptr_t>(mutex);
    return InstanceLockResult::acquired;
}

void InstanceLock::release() {
    if (native_ != -1) CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = -1;
}

}  // namespace host
