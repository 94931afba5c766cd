// Owning 16-bit pictures: VH files used in place and off-screen work pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/owned_buffer.h"
#include "render/surface.h"

// VH file: 0 u8[4] identification, 4 u16 width, 6 u16 height, 8 RGB555 pixels row by row.
inline constexpr std::uint32_t kVhHeaderSize = 8;

struct RawImage {
    OwnedBuffer memory;
    std::uint16_t* pixels = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t pitch = 0;  // bytes from one row to the next
};

// Rows rounded up to whole 4-byte units. 0, or -1 (out of memory).
[[nodiscard]] int allocate_raw_image(RawImage& image, int width, int height);
void release_raw_image(RawImage& image);
// Why a block is not a VH picture and where the check looked; `what` null when it is one.
struct VhError {
    const char* what = nullptr;
    std::uint64_t offset = 0;
    explicit operator bool() const { return what != nullptr; }
};
// A VH picture holds its 8-byte header, a width and a height of at least 1, and 2 x W x H bytes
// of pixels after it (more is allowed).
VhError validate_vh(const std::uint8_t* block, std::size_t bytes);
// Takes ownership of a VH file block; -1 (block freed) unless it holds 8 + 2 x W x H bytes.
// A null block changes nothing and returns -1.
int load_from_memory(RawImage& image, std::uint8_t* block, std::int32_t bytes);
Surface surface_of_raw_image(const RawImage& image);
void clear_raw_image(RawImage& image);
void copy_raw_image_out(const RawImage& image, void* destination);
void copy_raw_image_in(RawImage& image, const void* source);
