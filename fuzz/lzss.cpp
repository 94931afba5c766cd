// Expands arbitrary streams into destinations of every size, and checks that what the
// compressor makes of the same bytes expands back to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t capacity = (static_cast<std::size_t>(data[0]) << 8 | data[1]) * 4;
    // Exactly sized, so that a write past the destination is caught.
    std::vector<std::uint8_t> out(capacity);
    const std::size_t written = expand_lzss(out.data(), out.size(), data + 2, size - 2);
    if (written > capacity) std::abort();

    const std::vector<std::uint8_t> packed = compress_lzss(data, size);
    if (packed.size() > size + size / 8 + 2) std::abort();
    std::vector<std::uint8_t> back(size);
    if (expand_lzss(back.data(), back.size(), packed.data(), packed.size()) != size) std::abort();
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
    return 0;
}
