// Bytes from the system's cryptographic random source, for secrets such as access tokens.
#pragma once

#include <cstddef>

namespace host {

// Fills `size` bytes at `out`; false when the system's source fails (nothing is made up then).
bool random_bytes(void* out, std::size_t size);

}  // namespace host
