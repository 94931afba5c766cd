// V12 sprite images: frames of run-length rows of palette indices sharing 256-colour palettes.
// A block is checked whole when it is loaded, so the drawing code trusts every image it holds.
#pragma once

#include <cstdint>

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

class CV12 {
  public:
    CV12() = default;
    virtual ~CV12() { unload(); }
    CV12(const CV12&) = delete;
    CV12& operator=(const CV12&) = delete;

    void unload() { free_data(); }
    virtual void free_data();
    // Takes ownership of a block from allocate_block(); a null block changes nothing.
    void attach_data(std::uint8_t* block, std::int32_t bytes);

    std::uint8_t* data = nullptr;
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
    // Takes ownership of the block: checks it, attaches it and builds the RGB555 palettes.
    // -1 if the block is not a well-formed V12 image (it is then freed) or memory runs out.
    int load_from_memory(std::uint8_t* block, std::int32_t bytes);
    bool loaded() const { return data != nullptr && rgb555 != nullptr; }
    // The frame record with its row marks, when they were built.
    V12Frame marked_frame(std::uint32_t n) const;

    std::uint16_t* rgb555 = nullptr;  // P x 256 entries: entry p*256+i is colour i of palette p

  private:
    // Built once at load from the checked block; drawing only reads them.
    void build_row_marks();
    std::uint32_t* row_marks_ = nullptr;   // every frame's marks, back to back
    std::uint32_t* mark_start_ = nullptr;  // F entries: index of a frame's first mark
};

// Checks a whole V12 block: header, palettes, every frame record and every coded row within the
// block, skips and runs within the frame width, palette numbers below P. 0 or -1.
int validate_v12(const std::uint8_t* block, std::size_t bytes);
// The rounding of an 8-bit palette channel to 5 bits: 0-3 -> 0, 4-11 -> 1, ..., 244-255 -> 31.
std::uint16_t round_channel5(std::uint8_t c);
