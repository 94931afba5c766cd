/*
 * Makes and frees 16-bit pictures, either in a fresh block or in place inside a VH file block, and
 * gives drawing code a Surface view of them. allocate_raw_image pads each row to a multiple of 4
 * bytes. load_from_memory first runs validate_vh, then points the pixels just past the 8-byte
 * header with no row padding. The clear and copy routines work from pitch and height, so they act
 * the same way on both kinds of picture.
 */
#include "render/raw_image.h"

#include <cstring>

#include "core/bytes.h"
#include "core/status.h"

int allocate_raw_image(RawImage& image, int width, int height) {
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    // Twice the width, rounded up to a multiple of 4 bytes: width 3 gives 6 bytes, padded to 8;
    // width 0xFFFF gives 131070, padded to 131072.
    const std::uint32_t pitch = (2 * static_cast<std::uint32_t>(width) + 3) / 4 * 4;
    const std::int64_t bytes = static_cast<std::int64_t>(pitch) * height;
    // At the largest size, 131072 x 65535 is about 8.6e9 bytes, which does not fit the int32 the
    // buffer takes, so the request is refused here as out of memory.
    if (bytes > INT32_MAX) {
        set_out_of_memory();
        return -1;
    }
    // The image's fields are written only after the allocation reports success.
    if (image.memory.allocate(static_cast<std::int32_t>(bytes)) != 0) return -1;
    image.pixels = reinterpret_cast<std::uint16_t*>(image.memory.data);
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    image.pitch = pitch;
    return 0;
}

void release_raw_image(RawImage& image) {
    image.memory.release();
    image.pixels = nullptr;
    image.width = 0;
    image.height = 0;
    image.pitch = 0;
}

namespace {

constexpr std::uint32_t kVhWidthAt = 4;
constexpr std::uint32_t kVhHeightAt = 6;

}  // namespace

VhError validate_vh(const std::uint8_t* block, std::size_t bytes) {
    if (block == nullptr) return {"no data", 0};
    // For a short header the offset reported is the number of bytes that were actually present.
    if (bytes < kVhHeaderSize) return {"header cut short", bytes};
    const std::uint16_t width = read_u16le(block + kVhWidthAt);
    const std::uint16_t height = read_u16le(block + kVhHeightAt);
    // Nothing to draw: whoever uses the picture would read pixels it does not have.
    if (width == 0 || height == 0) return {"empty picture", kVhWidthAt};
    // The size fields promise more pixels than the block holds.
    if (bytes < kVhHeaderSize + 2ull * width * height) return {"pixels past the end", kVhWidthAt};
    return {};
}

int load_from_memory(RawImage& image, std::uint8_t* block, std::int32_t bytes) {
    if (block == nullptr) return -1;
    // Both failure paths here free the block, so the caller must not touch it after a -1. A null
    // block returns earlier and is not freed.
    if (bytes < 0 || validate_vh(block, static_cast<std::size_t>(bytes))) {
        free_block(block);
        return -1;
    }
    const std::uint16_t width = read_u16le(block + kVhWidthAt);
    const std::uint16_t height = read_u16le(block + kVhHeightAt);
    // The previous picture is dropped before the new block is adopted, so the image never holds
    // two blocks.
    release_raw_image(image);
    image.memory.adopt(block, bytes);
    image.width = width;
    image.height = height;
    // File rows are packed with no padding, unlike allocate_raw_image, so height x pitch covers
    // exactly the file's pixels.
    image.pitch = 2u * width;
    // The pixels are used in place; the block comes from new[], so +8 keeps 16-bit alignment.
    image.pixels = reinterpret_cast<std::uint16_t*>(block + kVhHeaderSize);
    return 0;
}

Surface surface_of_raw_image(const RawImage& image) {
    Surface s;
    s.pixels = image.pixels;
    s.x = 0;
    s.y = 0;
    s.width = image.width;
    s.height = image.height;
    s.pitch = image.pitch;
    return s;
}

void clear_raw_image(RawImage& image) {
    if (image.pixels == nullptr) return;
    const std::uint32_t stride = image.pitch / 2;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Only width pixels of each row are zeroed, so any row padding is left as it was.
        std::memset(image.pixels + y * stride, 0, 2u * image.width);
    }
}

void copy_raw_image_out(const RawImage& image, void* destination) {
    if (image.pixels == nullptr) return;
    // Height x pitch bytes are copied, padding included, so the destination must hold that many.
    std::memcpy(destination, image.pixels, static_cast<std::size_t>(image.height) * image.pitch);
}

void copy_raw_image_in(RawImage& image, const void* source) {
    if (image.pixels == nullptr) return;
    std::memcpy(image.pixels, source, static_cast<std::size_t>(image.height) * image.pitch);
}
