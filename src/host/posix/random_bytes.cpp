// getrandom: the kernel's CSPRNG, blocking only until it is seeded at boot.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "host/random_bytes.h"

namespace host {

bool random_bytes(void* out, std::size_t size) {
    auto* at = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        const ssize_t n = getrandom(at, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace host
