// 8-bit canvases into which a V12 frame's palette indices are unpacked.
#pragma once

#include <cstdint>

#include "core/owned_buffer.h"

class CV12;

struct IndexImage {
    OwnedBuffer memory;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

struct IndexSurface {
    std::uint8_t* pixels = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;  // also the row stride
    std::int32_t height = 0;
};

int allocate_index_image(IndexImage& image, int width, int height);
void release_index_image(IndexImage& image);
void fill_index_image(IndexImage& image);  // every byte 0xFF
IndexSurface surface_of_index_image(const IndexImage& image);
// Writes the opaque pixels of frame n at the canvas origin; pixels outside the canvas are left
// out (a frame larger than the canvas is clipped, never written past it).
void decode_frame_indices(const CV12& image, std::uint32_t n, const IndexSurface& canvas);
