// The 800 x 600 top-down RGB555 picture shown in the window, with its bitmap header in front
// of the pixels in one block, and the process-wide Surface over it.
#pragma once

#include <cstdint>

#include "render/surface.h"

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr std::uint32_t kBitmapHeaderSize = 40;
inline constexpr std::uint32_t kBackBufferBytes = kScreenWidth * kScreenHeight * 2;

struct BackBuffer {
    std::uint8_t* block = nullptr;  // 40-byte header, then the pixels
    std::uint16_t* pixels = nullptr;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint16_t pitch = 0;
};

// 960000 on success, -1 (out of memory).
int create_back_buffer(BackBuffer& bb);
void clear_back_buffer(BackBuffer& bb);
void free_back_buffer(BackBuffer& bb);
void surface_of_back_buffer(const BackBuffer& bb, Surface& s);

// The Surface screens and text draw into; set once the back buffer exists.
extern Surface g_back_buffer_surface;
