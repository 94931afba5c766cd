/*
 * Creates, clears and frees the single block that holds a 40-byte bitmap header followed by the
 * back buffer's pixels, and views those pixels as a Surface. create_back_buffer frees any earlier
 * block before it allocates, and the Surface's width is derived from pitch at two bytes per pixel.
 */
#include "render/back_buffer.h"

#include <cstring>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "core/status.h"

Surface g_back_buffer_surface;

int create_back_buffer(BackBuffer& bb) {
    bb.width = kScreenWidth;
    bb.height = kScreenHeight;
    bb.pitch = kScreenWidth * 2;
    // Width, height and pitch are already set when the old block goes, so a failed allocation
    // leaves bb with those sizes but a null block and null pixels.
    free_back_buffer(bb);
    std::uint8_t* block = allocate_block(kBitmapHeaderSize + kBackBufferBytes);
    if (block == nullptr) {
        set_out_of_memory();
        return -1;
    }
    // Zeroing leaves every header field not written below at 0 and the picture black.
    std::memset(block, 0, kBitmapHeaderSize + kBackBufferBytes);
    write_u32le(block + 0, kBitmapHeaderSize);                           // biSize
    write_u32le(block + 4, kScreenWidth);                                // biWidth
    write_u32le(block + 8, static_cast<std::uint32_t>(-kScreenHeight));  // top row first
    write_u16le(block + 12, 1);                                          // biPlanes
    write_u16le(block + 14, 16);                                         // biBitCount: 5-5-5
    write_u32le(block + 20, kBackBufferBytes);                           // biSizeImage
    bb.block = block;
    bb.pixels = reinterpret_cast<std::uint16_t*>(block + kBitmapHeaderSize);
    // Only the pixel bytes are counted, 800 x 600 x 2 = 960000; the header is not included.
    return static_cast<int>(kBackBufferBytes);
}

void clear_back_buffer(BackBuffer& bb) {
    if (bb.pixels == nullptr) return;
    // Clears height rows of pitch bytes, 600 x 800 x 2 = 960000, and leaves the header in front
    // untouched.
    std::memset(bb.pixels, 0, static_cast<std::size_t>(bb.height) * (bb.pitch / 2) * 2);
}

void free_back_buffer(BackBuffer& bb) {
    if (bb.block == nullptr) return;
    free_block(bb.block);
    bb.block = nullptr;
    bb.pixels = nullptr;
}

void surface_of_back_buffer(const BackBuffer& bb, Surface& s) {
    s.pixels = bb.pixels;
    s.x = 0;
    s.y = 0;
    s.width = bb.pitch / 2;
    s.height = bb.height;
    s.pitch = bb.pitch;
}
