// Nettle: a library of hashes and ciphers, already on every system with GnuTLS, with a plain
// init / update / digest interface and nothing to set up or tear down.
#include <nettle/sha2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/sha256.h"

namespace host {
namespace {

// Size of each fread chunk in sha256_file: 64 KiB.
constexpr std::size_t kReadBytes = 1 << 16;

// Lower-case, high nibble first, two digits per byte: 0xA5 gives "a5", so the 32-byte digest gives
// 64 characters.
std::string hex_of(const std::uint8_t* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < SHA256_DIGEST_SIZE; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// One update over the whole buffer; a size of 0 gives the hash of empty input.
std::string sha256_hex(const void* bytes, std::size_t size) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, size, static_cast<const std::uint8_t*>(bytes));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return hex_of(digest);
}

// On success fills hex and returns true; on failure fills error, leaves hex untouched and returns
// false.
bool sha256_file(const std::string& path, std::string& hex, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<std::uint8_t> buffer(kReadBytes);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        sha256_update(&ctx, n, buffer.data());
        // A short read means end of file or an error, which ferror below tells apart. A size that
        // is a multiple of 64 KiB ends with a zero-byte read, which adds nothing to the hash.
        if (n < buffer.size()) break;
    }
    if (std::ferror(f.get())) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    hex = hex_of(digest);
    return true;
}

}  // namespace host
