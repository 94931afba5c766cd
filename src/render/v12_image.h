// V12 sprite images: frames of run-length rows of palette indices sharing 256-colour palettes.
// A block is checked whole when it is loaded, so the drawing code trusts every image it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/owned_buffer.h"

// File layout (little-endian):
//   0  u8[4]  identification, 4 u16 palette count P, 6 u16 frame count F,
//   8  u32[F] frame offsets from the start of the file, then P x 256 x RGB palettes.
// Frame record: 4 u16 W, 6 u16 H, 8 u16 palette, 11 u8 T (blank rows on top), 12 u8 B (blank
// rows below), 16 coded rows: u16 length, then u16 skip, { u16 run, run index bytes, u16 skip }.
inline constexpr std::uint32_t kV12HeaderSize = 8;
inline constexpr std::uint32_t kV12FrameHeaderSize = 16;
inline constexpr int kV12RowMarkStep = 32;

struct V12Frame {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t palette = 0;
    std::uint8_t top_blank = 0;          // T
    std::uint8_t bottom_blank = 0;       // B
    const std::uint8_t* rows = nullptr;  // first coded row
    // Byte offsets from `rows` of every kV12RowMarkStep-th stored row, or null: lets drawing
    // start deep inside a tall frame (a glyph sheet) without walking every row above it.
    const std::uint32_t* row_marks = nullptr;
    // Stored rows: H - T - B, or 0 for an empty frame (T = H).
    int stored_rows() const {
        int n = static_cast<int>(height) - top_blank - bottom_blank;
        return top_blank >= height || n < 0 ? 0 : n;
    }
};

// Why a block is not a well-formed V12 image, and where the failed check looked.
enum class V12Failure {
    none,
    no_block,        // a null block, or a negative size
    header_cut,      // fewer bytes than the 8-byte header
    frame_table,     // the frame offsets run past the block (the frame count at byte 6)
    palette_table,   // the palettes run past the block (the palette count at byte 4)
    frame_record,    // a frame offset leads to a record that crosses the block's end
    palette_number,  // a frame that stores rows names a palette the file does not hold
    row_cut,         // a coded row's length field or its bytes cross the block's end
    row_malformed,   // a coded row's skips and runs do not fill its length exactly
    row_too_wide,    // a coded row's skips and runs reach beyond the frame's width
};

const char* v12_failure_name(V12Failure failure);

struct V12Error {
    V12Failure what = V12Failure::none;
    // Byte of the block where the failed field starts (for a cut header, the block's end).
    std::uint64_t offset = 0;
    explicit operator bool() const { return what != V12Failure::none; }
};

// One line: "WHAT at byte N".
std::string v12_error_line(const V12Error& error);

class CV12 {
  public:
    CV12() = default;
    virtual ~CV12() { unload(); }
    CV12(const CV12&) = delete;
    CV12& operator=(const CV12&) = delete;

    void unload() { free_data(); }
    virtual void free_data();
    // Takes the block and checks it whole before anything else: a block that is not a
    // well-formed V12 image is freed, the image keeps what it held and the failure comes back.
    // Otherwise the image drops what it held (free_data) and holds the block.
    V12Error attach_data(Block block, std::int32_t bytes);

    Block data;                              // the whole file, null when empty
    const std::uint8_t* offsets = nullptr;   // data + 8
    const std::uint8_t* palettes = nullptr;  // data + 8 + 4F, 24-bit triplets
    std::int32_t size = 0;

    std::uint16_t palette_count() const;
    std::uint16_t frame_count() const;
    // The record of frame n; n must be below frame_count() of a loaded image.
    V12Frame frame(std::uint32_t n) const;
};

class CV12HF : public CV12 {
  public:
    ~CV12HF() override { unload(); }
    void free_data() override;
    // 0, or -1 (no data, or out of memory).
    int build_rgb555_palettes();
    // Takes the block: attaches it (checked whole) and builds the RGB555 palettes. 0, or -1
    // when the block is refused (`error`, when given, says why and where) or memory runs out
    // (`error` stays empty; the out-of-memory flag is set).
    int load_from_memory(Block block, std::int32_t bytes, V12Error* error = nullptr);
    bool loaded() const { return data != nullptr && rgb555 != nullptr; }
    // The frame record with its row marks, when they were built.
    V12Frame marked_frame(std::uint32_t n) const;

    // P x 256 entries: entry p*256+i is colour i of palette p; never null while loaded.
    std::unique_ptr<std::uint16_t[]> rgb555;

  private:
    // Built once at load from the checked block; drawing only reads them.
    void build_row_marks();
    std::unique_ptr<std::uint32_t[]> row_marks_;   // every frame's marks, back to back
    std::unique_ptr<std::uint32_t[]> mark_start_;  // F entries: index of a frame's first mark
};

// Checks a whole V12 block: header, palettes, every frame record and every coded row within the
// block, skips and runs within the frame width, palette numbers below P. Says what failed first
// and at which byte; nothing is read outside the block.
V12Error validate_v12(const std::uint8_t* block, std::size_t bytes);
// The rounding of an 8-bit palette channel to 5 bits: 0-3 -> 0, 4-11 -> 1, ..., 244-255 -> 31.
std::uint16_t round_channel5(std::uint8_t c);
