// BCryptGenRandom with the system's preferred generator.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <cstdint>

#include "host/random_bytes.h"

namespace host {

bool random_bytes(void* out, std::size_t size) {
    auto* at = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        const ULONG n = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
        if (BCryptGenRandom(nullptr, at, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
        at += n;
        size -= n;
    }
    return true;
}

}  // namespace host
