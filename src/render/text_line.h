// The two 800 x 18 8-bit canvases into which one line of system-font text is rasterised
// before it is composited into a Surface: background 0, ink non-zero.
#pragma once

#include <cstdint>
#include <memory>

#include "core/owned_buffer.h"

inline constexpr int kTextLineCount = 2;
inline constexpr std::int16_t kTextLineWidth = 800;
inline constexpr std::int16_t kTextLineHeight = 18;

struct TextLine {
    Block bits;  // the canvas, pitch bytes per row, or null
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t pitch = 0;
};

// The table of lines: null and 0 until allocate_text_lines.
extern std::unique_ptr<TextLine[]> g_text_lines;
extern std::int16_t g_text_line_count;

// The 8-bit bitmap description the lines are made from: a 40-byte header and 256 colours.
struct PaletteEntry {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};
struct TextLineBitmapInfo {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 8;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t colours_used = 256;
    std::uint32_t colours_important = 0;
    PaletteEntry colours[256];
};
extern TextLineBitmapInfo g_text_line_palette;

// Runs once before the program starts (static initialisation).
void prepare_text_line_palette();
// 0, or -1 (out of memory).
[[nodiscard]] int allocate_text_lines();
// 0, or -1 for an index not below the count (nothing changes) or when memory runs out.
int create_text_line(int index);
void free_text_line(int index);
void free_text_lines();
