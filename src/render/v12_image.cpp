#include "render/v12_image.h"

#include <new>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "core/status.h"
#include "render/v12_rows.h"

namespace {

constexpr std::uint64_t kPaletteBytes = 256 * 3;

// A coded row that follows the format and whose skips and runs stay within the frame width.
bool row_is_valid(V12Row row, std::uint32_t width) {
    const V12RowEnd end =
        walk_v12_row(row, kV12WholeRow, [](std::uint32_t, const std::uint8_t*, std::uint32_t) {});
    return end.well_formed && end.column <= width;
}

}  // namespace

int validate_v12(const std::uint8_t* block, std::size_t bytes) {
    if (block == nullptr || bytes < kV12HeaderSize) return -1;
    const std::uint32_t palettes = read_u16le(block + 4);
    const std::uint32_t frames = read_u16le(block + 6);
    const std::uint64_t tables = kV12HeaderSize + 4ull * frames + kPaletteBytes * palettes;
    if (tables > bytes) return -1;
    for (std::uint32_t n = 0; n < frames; ++n) {
        const std::uint64_t offset = read_u32le(block + kV12HeaderSize + 4 * n);
        if (offset + kV12FrameHeaderSize > bytes) return -1;
        const std::uint8_t* record = block + offset;
        const std::uint32_t width = read_u16le(record + 4);
        const std::uint32_t height = read_u16le(record + 6);
        const std::uint32_t palette = read_u16le(record + 8);
        const std::uint32_t top = record[11];
        const std::uint32_t bottom = record[12];
        // Rows are only read when some are stored; T = H or T + B >= H draws nothing.
        const bool empty = top >= height || top + bottom >= height;
        // The colours of palette p start at entry 256 p of the table, which holds at least one
        // entry: an empty frame may name palette 0 in a file without palettes.
        if (palette >= palettes && !(empty && palette == 0)) return -1;
        if (empty) continue;
        const std::uint32_t rows = height - top - bottom;
        std::uint64_t pos = offset + kV12FrameHeaderSize;
        for (std::uint32_t r = 0; r < rows; ++r) {
            if (pos + 2 > bytes) return -1;
            const V12Row row = v12_row_at(block + pos);
            pos += 2;
            if (pos + row.length > bytes) return -1;
            if (!row_is_valid(row, width)) return -1;
            pos += row.length;
        }
    }
    return 0;
}

std::uint16_t round_channel5(std::uint8_t c) {
    if (c >= 248) return 31;
    return static_cast<std::uint16_t>((c >> 3) + ((c & 7) >= 4 ? 1 : 0));
}

void CV12::free_data() {
    if (data != nullptr) free_block(data);
    data = nullptr;
    size = 0;
}

void CV12::attach_data(std::uint8_t* block, std::int32_t bytes) {
    if (block == nullptr) return;
    free_data();
    size = bytes;
    data = block;
    offsets = block + kV12HeaderSize;
    const std::uint32_t frames =
        bytes >= static_cast<std::int32_t>(kV12HeaderSize) ? read_u16le(block + 6) : 0;
    palettes = block + kV12HeaderSize + 4 * frames;
}

std::uint16_t CV12::palette_count() const {
    return data ? read_u16le(data + 4) : 0;
}

std::uint16_t CV12::frame_count() const {
    return data ? read_u16le(data + 6) : 0;
}

V12Frame CV12::frame(std::uint32_t n) const {
    const std::uint8_t* record = data + read_u32le(offsets + 4 * n);
    V12Frame f;
    f.width = read_u16le(record + 4);
    f.height = read_u16le(record + 6);
    f.palette = read_u16le(record + 8);
    f.top_blank = record[11];
    f.bottom_blank = record[12];
    f.rows = record + kV12FrameHeaderSize;
    return f;
}

void CV12HF::free_data() {
    CV12::free_data();
    delete[] rgb555;
    rgb555 = nullptr;
    delete[] row_marks_;
    row_marks_ = nullptr;
    delete[] mark_start_;
    mark_start_ = nullptr;
}

void CV12HF::build_row_marks() {
    const std::uint32_t frames = frame_count();
    std::size_t total = 0;
    for (std::uint32_t n = 0; n < frames; ++n) {
        total += static_cast<std::size_t>((frame(n).stored_rows() + kV12RowMarkStep - 1) /
                                          kV12RowMarkStep);
    }
    mark_start_ = new (std::nothrow) std::uint32_t[frames == 0 ? 1 : frames];
    row_marks_ = new (std::nothrow) std::uint32_t[total == 0 ? 1 : total];
    if (mark_start_ == nullptr || row_marks_ == nullptr) {
        // Only an accelerator: without marks, drawing walks the rows as the format allows.
        delete[] mark_start_;
        delete[] row_marks_;
        mark_start_ = nullptr;
        row_marks_ = nullptr;
        return;
    }
    std::size_t next = 0;
    for (std::uint32_t n = 0; n < frames; ++n) {
        mark_start_[n] = static_cast<std::uint32_t>(next);
        const V12Frame f = frame(n);
        const std::uint8_t* p = f.rows;
        for (int row = 0; row < f.stored_rows(); ++row) {
            if (row % kV12RowMarkStep == 0)
                row_marks_[next++] = static_cast<std::uint32_t>(p - f.rows);
            p = v12_row_at(p).next();
        }
    }
}

V12Frame CV12HF::marked_frame(std::uint32_t n) const {
    V12Frame f = frame(n);
    if (row_marks_ != nullptr) f.row_marks = row_marks_ + mark_start_[n];
    return f;
}

int CV12HF::build_rgb555_palettes() {
    if (data == nullptr) return -1;
    delete[] rgb555;
    rgb555 = nullptr;
    const std::size_t entries = static_cast<std::size_t>(palette_count()) * 256;
    // A zero-entry table still gets a (non-null) block: an image without palettes is loaded.
    rgb555 = new (std::nothrow) std::uint16_t[entries == 0 ? 1 : entries];
    if (rgb555 == nullptr) {
        set_out_of_memory();
        return -1;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* rgb = palettes + i * 3;
        rgb555[i] =
            static_cast<std::uint16_t>((round_channel5(rgb[0]) << 10) |
                                       (round_channel5(rgb[1]) << 5) | round_channel5(rgb[2]));
    }
    return 0;
}

int CV12HF::load_from_memory(std::uint8_t* block, std::int32_t bytes) {
    if (block == nullptr) return -1;
    if (bytes < 0 || validate_v12(block, static_cast<std::size_t>(bytes)) != 0) {
        free_block(block);
        return -1;
    }
    attach_data(block, bytes);
    if (build_rgb555_palettes() != 0) return -1;
    build_row_marks();
    return 0;
}
