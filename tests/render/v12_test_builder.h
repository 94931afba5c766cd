// Builds small V12 blocks by hand for the drawing tests: frames as rows of opaque runs.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "render/v12_image.h"

namespace v12test {

struct Run {
    std::uint16_t start = 0;            // frame column of the first pixel
    std::vector<std::uint8_t> indices;  // palette indices, one per pixel
};

struct Row {
    std::vector<Run> runs;        // left to right, not overlapping
    bool zero_length = false;     // coded as a row of length 0 (must have no runs)
    bool omit_last_skip = false;  // end the row after its last run
};

struct Frame {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t palette = 0;
    std::uint8_t top = 0;
    std::uint8_t bottom = 0;
    std::vector<Row> rows;  // the stored rows, height - top - bottom of them
};

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::vector<std::uint8_t> encode_row(const Row& row, std::uint16_t width) {
    std::vector<std::uint8_t> body;
    if (!row.zero_length) {
        std::uint32_t col = 0;
        std::uint32_t first = row.runs.empty() ? width : row.runs[0].start;
        put16(body, first);
        col = first;
        for (std::size_t i = 0; i < row.runs.size(); ++i) {
            const Run& run = row.runs[i];
            put16(body, static_cast<std::uint32_t>(run.indices.size()));
            body.insert(body.end(), run.indices.begin(), run.indices.end());
            col += static_cast<std::uint32_t>(run.indices.size());
            const bool last = i + 1 == row.runs.size();
            if (last && row.omit_last_skip) break;
            const std::uint32_t next = last ? width : row.runs[i + 1].start;
            put16(body, next - col);
            col = next;
        }
    }
    std::vector<std::uint8_t> out;
    put16(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// palettes: 768 bytes (256 RGB triplets) each.
inline std::vector<std::uint8_t> build(const std::vector<std::vector<std::uint8_t>>& palettes,
                                       const std::vector<Frame>& frames) {
    std::vector<std::uint8_t> out = {'V', '1', '2', 0};
    put16(out, static_cast<std::uint32_t>(palettes.size()));
    put16(out, static_cast<std::uint32_t>(frames.size()));
    const std::size_t offsets_at = out.size();
    out.resize(out.size() + 4 * frames.size());
    for (const auto& p : palettes) out.insert(out.end(), p.begin(), p.end());
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const Frame& f = frames[n];
        write_u32le(out.data() + offsets_at + 4 * n, static_cast<std::uint32_t>(out.size()));
        std::uint8_t record[16] = {};
        write_u16le(record + 4, f.width);
        write_u16le(record + 6, f.height);
        write_u16le(record + 8, f.palette);
        record[11] = f.top;
        record[12] = f.bottom;
        out.insert(out.end(), record, record + 16);
        for (const Row& row : f.rows) {
            const auto coded = encode_row(row, f.width);
            out.insert(out.end(), coded.begin(), coded.end());
        }
    }
    return out;
}

// A block of exactly these bytes, as the archive hands an entry over: a read past its end is
// one AddressSanitizer sees.
inline Block block_of(const std::vector<std::uint8_t>& bytes) {
    Block block(allocate_block(bytes.size()));
    if (block != nullptr && !bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// Loads the bytes through the program's own loader, as the drawing code expects its images.
inline int load(CV12HF& image, const std::vector<std::uint8_t>& bytes, V12Error* error = nullptr) {
    Block block = block_of(bytes);
    if (block == nullptr) return -1;
    return image.load_from_memory(std::move(block), static_cast<std::int32_t>(bytes.size()), error);
}

}  // namespace v12test
