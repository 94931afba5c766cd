#include "host/posix/alsa_errors.h"

#include <dlfcn.h>

namespace host {
namespace {

using ErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                              const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void drop_message(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silence_alsa_errors() {
    static const bool done = [] {
        // Kept open for the life of the process: the handler lives in the library's state, which
        // a last dlclose would throw away, bringing the default handler back for SDL's next open.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return true;
        auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        if (set != nullptr) set(drop_message);
        return true;
    }();
    (void)done;
}

}  // namespace host
