#include "data/lzss.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kWindowMask = kWindow - 1;
// Streams begin writing at 4078 (4096 - 18) so that the zero-filled bytes before it can be
// referenced at once; a run of zeros compresses from the very first byte.
constexpr std::size_t kStart = 4078;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
constexpr std::size_t kHashBits = 14;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
constexpr int kChainDepth = 96;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::size_t expand_lzss(std::uint8_t* destination, std::size_t dest_capacity,
                        const std::uint8_t* source, std::size_t source_length) {
    std::array<std::uint8_t, kWindow> ring{};
    std::size_t r = kStart;
    std::size_t in = 0;
    std::size_t out = 0;
    unsigned flags = 0;
    while (out < dest_capacity) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= source_length) break;
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= source_length) break;
            const std::uint8_t c = source[in++];
            destination[out++] = c;
            ring[r] = c;
            r = (r + 1) & kWindowMask;
        } else {
            if (source_length - in < 2) break;
            const std::size_t b1 = source[in];
            const std::size_t b2 = source[in + 1];
            in += 2;
            const std::size_t p = b1 | ((b2 & 0xF0) << 4);
            const std::size_t count = (b2 & 0x0F) + kMinMatch;
            // Byte by byte, so that a reference may overlap the bytes it produces.
            for (std::size_t k = 0; k < count && out < dest_capacity; ++k) {
                const std::uint8_t c = ring[(p + k) & kWindowMask];
                destination[out++] = c;
                ring[r] = c;
                r = (r + 1) & kWindowMask;
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> compress_lzss(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    if (size == 0) return out;
    out.reserve(size + size / 8 + 2);

    // The expander's history as one sequence: the zero-filled window up to 4078, then the data.
    // Sequence position t sits at window position t & 4095; a reference may reach back at most
    // 4096 positions and never before position 0 (window bytes 4078-4095 start undefined).
    std::vector<std::uint8_t> seq(kStart + size + 2, 0);
    std::memcpy(seq.data() + kStart, data, size);
    const std::size_t end = kStart + size;

    std::vector<std::uint32_t> head(kHashSize, kNone);
    std::vector<std::uint32_t> prev(kWindow, kNone);
    auto insert = [&](std::size_t t) {
        const std::uint32_t h = hash3(&seq[t]);
        prev[t & kWindowMask] = head[h];
        head[h] = static_cast<std::uint32_t>(t);
    };
    // The window's zeros are all alike: the last few positions cover every match into them.
    for (std::size_t t = kStart - kMaxMatch; t < kStart; ++t) insert(t);

    std::size_t flag_pos = 0;
    int flag_bit = 8;
    auto begin_item = [&]() {
        if (flag_bit == 8) {
            flag_pos = out.size();
            out.push_back(0);
            flag_bit = 0;
        }
    };

    std::size_t t = kStart;
    while (t < end) {
        const std::size_t limit = std::min(kMaxMatch, end - t);
        std::size_t best_len = 0;
        std::size_t best_src = 0;
        if (limit >= kMinMatch) {
            std::uint32_t cand = head[hash3(&seq[t])];
            for (int depth = 0; depth < kChainDepth && cand != kNone; ++depth) {
                if (t - cand > kWindow) break;
                std::size_t len = 0;
                while (len < limit && seq[cand + len] == seq[t + len]) ++len;
                if (len > best_len) {
                    best_len = len;
                    best_src = cand;
                    if (len == limit) break;
                }
                const std::uint32_t next = prev[cand & kWindowMask];
                if (next == kNone || next >= cand) break;
                cand = next;
            }
        }
        begin_item();
        std::size_t advance = 1;
        if (best_len >= kMinMatch) {
            const std::size_t p = best_src & kWindowMask;
            out.push_back(static_cast<std::uint8_t>(p & 0xFF));
            out.push_back(static_cast<std::uint8_t>(((p >> 4) & 0xF0) | (best_len - kMinMatch)));
            advance = best_len;
        } else {
            out[flag_pos] |= static_cast<std::uint8_t>(1u << flag_bit);
            out.push_back(seq[t]);
        }
        ++flag_bit;
        for (std::size_t k = 0; k < advance; ++k) insert(t + k);
        t += advance;
    }
    return out;
}
