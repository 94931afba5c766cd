/*
 * Checks V12 image blocks and keeps the ones that pass, so that reading frames later needs no
 * checks of its own. validate_v12 walks the header, the frame offset table, the palette table and
 * every coded row of every frame, and returns the first failure with the byte where it was found.
 * CV12::attach_data runs that check before letting go of anything, then points `offsets` and
 * `palettes` into the new block. CV12HF::load_from_memory calls attach_data, then
 * build_rgb555_palettes, then build_row_marks, in that order: the last two read frames and
 * palettes of the block that was just attached.
 */
#include "render/v12_image.h"

#include <new>
#include <string>
#include <utility>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "core/status.h"
#include "render/v12_rows.h"

namespace {

// One palette is 256 colours of 3 bytes each, 768 bytes.
constexpr std::uint64_t kPaletteBytes = 256 * 3;
// Byte positions: the two counts are in the file header, while kFramePaletteAt is inside a frame
// record.
constexpr std::uint32_t kPaletteCountAt = 4;
constexpr std::uint32_t kFrameCountAt = 6;
constexpr std::uint32_t kFramePaletteAt = 8;

V12Error failure(V12Failure what, std::uint64_t offset) {
    return V12Error{what, offset};
}

// How a coded row fails the format, or none: its skips and runs must fill its bytes exactly
// and stay within the frame width.
V12Failure row_fault(V12Row row, std::uint32_t width) {
    // The callback does nothing because only the end column and the format flag matter here. The
    // default unchecked walk cuts each run to the row's bytes, so it reads nothing past the row.
    const V12RowEnd end =
        walk_v12_row(row, kV12WholeRow, [](std::uint32_t, const std::uint8_t*, std::uint32_t) {});
    if (!end.well_formed) return V12Failure::row_malformed;
    // A column equal to the width is allowed. For a width of 10, a skip of 4 and a run of 6 end at
    // column 10 and pass, while a run of 7 ends at 11 and is refused.
    return end.column > width ? V12Failure::row_too_wide : V12Failure::none;
}

}  // namespace

const char* v12_failure_name(V12Failure failure) {
    switch (failure) {
        case V12Failure::none:
            return "no failure";
        case V12Failure::no_block:
            return "no data";
        case V12Failure::header_cut:
            return "header cut short";
        case V12Failure::frame_table:
            return "frame offsets past the end";
        case V12Failure::palette_table:
            return "palettes past the end";
        case V12Failure::frame_record:
            return "frame record past the end";
        case V12Failure::palette_number:
            return "frame names a missing palette";
        case V12Failure::row_cut:
            return "coded row past the end";
        case V12Failure::row_malformed:
            return "coded row malformed";
        case V12Failure::row_too_wide:
            return "coded row wider than its frame";
    }
    // Reached only by a value outside the listed enumerators, because the switch has no default.
    return "unknown failure";
}

std::string v12_error_line(const V12Error& error) {
    return std::string(v12_failure_name(error.what)) + " at byte " + std::to_string(error.offset);
}

V12Error validate_v12(const std::uint8_t* block, std::size_t bytes) {
    if (block == nullptr) return failure(V12Failure::no_block, 0);
    if (bytes < kV12HeaderSize) return failure(V12Failure::header_cut, bytes);
    const std::uint32_t palettes = read_u16le(block + kPaletteCountAt);
    const std::uint32_t frames = read_u16le(block + kFrameCountAt);
    // The counts are u16, so the sums cannot overflow 64 bits. Three frames put the end of the
    // offsets at 8 + 12 = 20, and the palettes follow from there.
    const std::uint64_t offsets_end = kV12HeaderSize + 4ull * frames;
    if (offsets_end > bytes) return failure(V12Failure::frame_table, kFrameCountAt);
    if (offsets_end + kPaletteBytes * palettes > bytes)
        return failure(V12Failure::palette_table, kPaletteCountAt);
    for (std::uint32_t n = 0; n < frames; ++n) {
        const std::uint64_t offset_at = kV12HeaderSize + 4ull * n;
        // The u32 offset is widened to 64 bits, so adding the 16-byte record header cannot wrap.
        const std::uint64_t offset = read_u32le(block + offset_at);
        // The failure points at the offset's entry in the table, not at the bad place it leads to.
        if (offset + kV12FrameHeaderSize > bytes)
            return failure(V12Failure::frame_record, offset_at);
        const std::uint8_t* record = block + offset;
        const std::uint32_t width = read_u16le(record + 4);
        const std::uint32_t height = read_u16le(record + 6);
        const std::uint32_t palette = read_u16le(record + kFramePaletteAt);
        const std::uint32_t top = record[11];
        const std::uint32_t bottom = record[12];
        // Rows are only read when some are stored; T = H or T + B >= H draws nothing.
        const bool empty = top >= height || top + bottom >= height;
        // The colours of palette p start at entry 256 p of the table, which holds at least one
        // entry: an empty frame may name palette 0 in a file without palettes.
        if (palette >= palettes && !(empty && palette == 0))
            return failure(V12Failure::palette_number, offset + kFramePaletteAt);
        // An empty frame stores no rows, so its width and rows are never checked.
        if (empty) continue;
        // Positive here because T + B < H. For H 40, T 3 and B 5 there are 32 stored rows.
        const std::uint32_t rows = height - top - bottom;
        std::uint64_t pos = offset + kV12FrameHeaderSize;
        for (std::uint32_t r = 0; r < rows; ++r) {
            // The 2-byte length field must lie inside the block before it is read.
            if (pos + 2 > bytes) return failure(V12Failure::row_cut, pos);
            const V12Row row = v12_row_at(block + pos);
            if (pos + 2 + row.length > bytes) return failure(V12Failure::row_cut, pos);
            if (const V12Failure fault = row_fault(row, width); fault != V12Failure::none)
                return failure(fault, pos);
            // Rows are stored back to back, so the next length field follows this row's bytes.
            pos += 2 + row.length;
        }
    }
    return V12Error{};
}

// Rounds to nearest, with a fraction of 4/8 or more going up. For 12, 12 >> 3 = 1 and 12 & 7 = 4,
// giving 2. Values 252 to 255 would round to 32, so everything from 248 up is held at 31.
std::uint16_t round_channel5(std::uint8_t c) {
    if (c >= 248) return 31;
    return static_cast<std::uint16_t>((c >> 3) + ((c & 7) >= 4 ? 1 : 0));
}

void CV12::free_data() {
    data.reset();
    size = 0;
}

V12Error CV12::attach_data(Block block, std::int32_t bytes) {
    // A negative size is refused as no_block before any byte is read.
    if (block == nullptr || bytes < 0) return failure(V12Failure::no_block, 0);
    // Checked before the image lets go of what it holds: a refused block changes nothing.
    if (const V12Error error = validate_v12(block.get(), static_cast<std::size_t>(bytes)))
        return error;
    // free_data is virtual. On a CV12HF it also drops the RGB555 palettes and row marks of the old
    // block, and load_from_memory builds them again.
    free_data();
    size = bytes;
    data = std::move(block);
    offsets = data.get() + kV12HeaderSize;
    // Set after `data` holds the new block, because frame_count reads the frame count from it. The
    // palettes start after the 4F bytes of offsets.
    palettes = offsets + 4 * frame_count();
    return V12Error{};
}

std::uint16_t CV12::palette_count() const {
    return data ? read_u16le(data.get() + kPaletteCountAt) : 0;
}

std::uint16_t CV12::frame_count() const {
    return data ? read_u16le(data.get() + kFrameCountAt) : 0;
}

V12Frame CV12::frame(std::uint32_t n) const {
    // No bounds check: this relies on offsets that validate_v12 checked and on n being below
    // frame_count().
    const std::uint8_t* record = data.get() + read_u32le(offsets + 4 * n);
    V12Frame f;
    f.width = read_u16le(record + 4);
    f.height = read_u16le(record + 6);
    f.palette = read_u16le(record + kFramePaletteAt);
    f.top_blank = record[11];
    f.bottom_blank = record[12];
    f.rows = record + kV12FrameHeaderSize;
    return f;
}

void CV12HF::free_data() {
    CV12::free_data();
    rgb555.reset();
    row_marks_.reset();
    mark_start_.reset();
}

// The first pass counts ceil(stored rows / 32) marks per frame. A frame of 70 stored rows needs 3
// marks, at rows 0, 32 and 64.
void CV12HF::build_row_marks() {
    const std::uint32_t frames = frame_count();
    std::size_t total = 0;
    for (std::uint32_t n = 0; n < frames; ++n) {
        total += static_cast<std::size_t>((frame(n).stored_rows() + kV12RowMarkStep - 1) /
                                          kV12RowMarkStep);
    }
    mark_start_.reset(new (std::nothrow) std::uint32_t[frames == 0 ? 1 : frames]);
    row_marks_.reset(new (std::nothrow) std::uint32_t[total == 0 ? 1 : total]);
    if (mark_start_ == nullptr || row_marks_ == nullptr) {
        // Only an accelerator: without marks, drawing walks the rows as the format allows.
        mark_start_.reset();
        row_marks_.reset();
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
            // Steps by length fields that the check at load kept inside the block.
            p = v12_row_at(p).next();
        }
    }
}

V12Frame CV12HF::marked_frame(std::uint32_t n) const {
    V12Frame f = frame(n);
    // mark_start_ gives this frame's first entry in the shared array. Without marks, row_marks
    // stays null.
    if (row_marks_ != nullptr) f.row_marks = row_marks_.get() + mark_start_[n];
    return f;
}

int CV12HF::build_rgb555_palettes() {
    if (data == nullptr) return -1;
    // The old table is released before the new one is allocated.
    rgb555.reset();
    const std::size_t entries = static_cast<std::size_t>(palette_count()) * 256;
    // A zero-entry table still gets a (non-null) block: an image without palettes is loaded.
    rgb555.reset(new (std::nothrow) std::uint16_t[entries == 0 ? 1 : entries]);
    if (rgb555 == nullptr) {
        set_out_of_memory();
        return -1;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        // Entry i of the table is colour i % 256 of palette i / 256, 3 bytes per colour.
        const std::uint8_t* rgb = palettes + i * 3;
        // Bits 10 to 14 hold red, 5 to 9 green and 0 to 4 blue. For (255, 128, 0) that is 31 << 10
        // | 16 << 5 | 0.
        rgb555[i] =
            static_cast<std::uint16_t>((round_channel5(rgb[0]) << 10) |
                                       (round_channel5(rgb[1]) << 5) | round_channel5(rgb[2]));
    }
    return 0;
}

int CV12HF::load_from_memory(Block block, std::int32_t bytes, V12Error* error) {
    const V12Error refused = attach_data(std::move(block), bytes);
    // Written even on success, when it carries no failure.
    if (error != nullptr) *error = refused;
    if (refused) return -1;
    // On failure the block stays attached, but loaded() is false because rgb555 is null.
    if (build_rgb555_palettes() != 0) return -1;
    // Runs last and cannot fail the load, since drawing works without marks.
    build_row_marks();
    return 0;
}
