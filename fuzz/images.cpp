// Loads arbitrary bytes as a V12 image (first byte even) or a VH picture (odd), then draws
// every frame of an image that loaded, at positions that clip on every side.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/owned_buffer.h"
#include "render/blit.h"
#include "render/index_image.h"
#include "render/raw_image.h"
#include "render/v12_image.h"

namespace {

std::uint8_t* copy_block(const std::uint8_t* data, std::size_t size) {
    std::uint8_t* block = allocate_block(size);
    if (block != nullptr && size > 0) std::memcpy(block, data, size);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const bool vh = data[0] & 1;
    ++data;
    --size;
    if (vh) {
        RawImage image;
        if (load_from_memory(image, copy_block(data, size), static_cast<std::int32_t>(size)) == 0) {
            std::uint32_t sum = 0;
            const std::uint32_t stride = image.pitch / 2;
            for (std::uint32_t y = 0; y < image.height; ++y) {
                for (std::uint32_t x = 0; x < image.width; ++x) sum += image.pixels[y * stride + x];
            }
            if (sum == 0xFFFFFFFFu) std::memset(image.pixels, 0, 2);
        }
        return 0;
    }
    CV12HF image;
    if (image.load_from_memory(Block(copy_block(data, size)), static_cast<std::int32_t>(size)) != 0)
        return 0;
    // Exactly sized target so that any write outside it is caught.
    constexpr int kW = 40;
    constexpr int kH = 30;
    std::vector<std::uint16_t> pixels(kW * kH);
    Surface target{pixels.data(), 0, 0, kW, kH, kW * 2};
    Surface clip{nullptr, 2, 3, kW - 4, kH - 5, 0};
    std::vector<std::uint16_t> table(32768);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint16_t>(i >> 1);
    IndexImage canvas;
    allocate_index_image(canvas, 24, 20);
    const int positions[][2] = {{0, 0}, {-7, -5}, {30, 25}, {-1000, 3}, {5, 29}};
    const std::uint32_t frames = image.frame_count() < 64 ? image.frame_count() : 64;
    for (std::uint32_t n = 0; n < frames; ++n) {
        for (const auto& p : positions) {
            draw_frame(image, n, target, clip, p[0], p[1]);
            draw_frame_smooth(image, n, target, clip, p[0], p[1]);
            draw_frame_additive(image, n, target, clip, p[0], p[1]);
        }
        fill_index_image(canvas);
        decode_frame_indices(image, n, surface_of_index_image(canvas));
    }
    shade_frame(image, target, clip, 3, 4, table.data());
    draw_frame(image, frames, target, clip, 0, 0);  // beyond the count: nothing
    return 0;
}
