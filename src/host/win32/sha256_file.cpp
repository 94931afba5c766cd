// BCrypt: Windows' own cryptographic primitives (bcrypt.dll, on every Windows since Vista).
#include <windows.h>

#include <bcrypt.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/sha256.h"

#include "host/file_io.h"

namespace host {
namespace {

// SHA-256 gives 32 bytes, which hex() writes as 64 characters.
constexpr std::size_t kDigestBytes = 32;
// Files are read in 64 KiB pieces, so memory use stays the same whatever the file's size.
constexpr std::size_t kReadBytes = 1 << 16;

struct AlgorithmCloser {
    void operator()(void* h) const { BCryptCloseAlgorithmProvider(h, 0); }
};
struct HashCloser {
    void operator()(void* h) const { BCryptDestroyHash(h); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One hash in progress; empty `failed` while all is well.
class Sha256 {
  public:
    // On a failure, failed_ names the step and the later handles stay empty; update() and hex()
    // then do nothing, and the caller sees only an empty hex.
    Sha256() {
        BCRYPT_ALG_HANDLE alg = nullptr;
        if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            failed_ = "BCryptOpenAlgorithmProvider(SHA256) failed";
            return;
        }
        alg_.reset(alg);
        BCRYPT_HASH_HANDLE hash = nullptr;
        if (BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
            failed_ = "BCryptCreateHash failed";
            return;
        }
        hash_.reset(hash);
    }
    void update(const void* bytes, std::size_t size) {
        if (!failed_.empty() || size == 0) return;
        // A failure here is kept in failed_, so every later update() is skipped and hex() returns
        // empty.
        if (BCryptHashData(hash_.get(), static_cast<PUCHAR>(const_cast<void*>(bytes)),
                           static_cast<ULONG>(size), 0) != 0)
            failed_ = "BCryptHashData failed";
    }
    std::string hex() {
        if (!failed_.empty()) return {};
        UCHAR digest[kDigestBytes];
        if (BCryptFinishHash(hash_.get(), digest, sizeof digest, 0) != 0) {
            failed_ = "BCryptFinishHash failed";
            return {};
        }
        // Each byte becomes two digits, high half first: 0x3c gives "3c".
        static const char kDigits[] = "0123456789abcdef";
        std::string out;
        for (const UCHAR b : digest) {
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }
    const std::string& failed() const { return failed_; }

  private:
    std::unique_ptr<void, AlgorithmCloser> alg_;
    // Declared after alg_, so the hash is destroyed before the provider it was made from is
    // closed.
    std::unique_ptr<void, HashCloser> hash_;
    std::string failed_;
};

}  // namespace

// Empty input still gives a full digest, because update() skips a size of zero and hex() finishes
// the hash.
std::string sha256_hex(const void* bytes, std::size_t size) {
    Sha256 h;
    h.update(bytes, size);
    return h.hex();
}

bool sha256_file(const std::string& path, std::string& hex, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> f(open_stdio(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    Sha256 h;
    std::vector<std::uint8_t> buffer(kReadBytes);
    // A short read means end of file or an error, and its bytes are hashed first. A file of
    // exactly 64 KiB takes one more read, which returns 0.
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f.get());
        h.update(buffer.data(), n);
        if (n < buffer.size()) break;
    }
    if (std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    hex = h.hex();
    // Only a hashing failure leaves hex empty.
    if (hex.empty()) {
        error = "cannot hash " + path + ": " + h.failed();
        return false;
    }
    return true;
}

}  // namespace host
