// SHA-256 digests from the system's own cryptographic library: Nettle on Linux, BCrypt on
// Windows.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The digest of `size` bytes as 64 lower-case hex digits; empty if the library fails.
std::string sha256_hex(const void* bytes, std::size_t size);

// The digest of the file at `path`, read in pieces; false with one line in `error` naming the
// file and what failed.
bool sha256_file(const std::string& path, std::string& hex, std::string& error);

}  // namespace host
