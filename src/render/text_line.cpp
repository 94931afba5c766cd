/*
 * Holds the table of text-line canvases and the single 8-bit bitmap header and palette they are
 * all described by. The palette is built during static initialisation by TextLineLifetime, and the
 * table is released at exit. allocate_text_lines creates the table, and create_text_line then
 * gives one entry a zeroed canvas. Each create also rewrites the shared header's size fields.
 */
#include "render/text_line.h"

#include <cstring>
#include <new>

#include "core/owned_buffer.h"
#include "core/status.h"

std::unique_ptr<TextLine[]> g_text_lines;
std::int16_t g_text_line_count = 0;
TextLineBitmapInfo g_text_line_palette;

namespace {

// The 20 static colours the window system keeps at both ends of an 8-bit palette (red,
// green, blue); the lines copy them so that white ink never maps to the background index.
constexpr std::uint8_t kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
constexpr std::uint8_t kReservedEntry = 1;

// Built before anything else runs; the lines are released after the program has returned.
struct TextLineLifetime {
    // This object is defined after the globals above in the same file, so they are already
    // constructed when this constructor resets them.
    TextLineLifetime() { prepare_text_line_palette(); }
    ~TextLineLifetime() { free_text_lines(); }
};
TextLineLifetime g_text_line_lifetime;

}  // namespace

void prepare_text_line_palette() {
    g_text_lines.reset();
    g_text_line_count = 0;
    g_text_line_palette = TextLineBitmapInfo{};
    for (int i = 0; i < 256; ++i) {
        PaletteEntry& e = g_text_line_palette.colours[i];
        // Indices 0-9 take static colours 0-9, and indices 246-255 take colours 10-19, so index
        // 250 gets entry 14. Every index in between is black with reserved set to 1.
        const int k = i < 10 ? i : (i >= 246 ? i - 236 : -1);
        if (k >= 0) {
            e.red = kStaticColours[k][0];
            e.green = kStaticColours[k][1];
            e.blue = kStaticColours[k][2];
            e.reserved = 0;
        } else {
            e = PaletteEntry{};
            e.reserved = kReservedEntry;
        }
    }
}

int allocate_text_lines() {
    free_text_lines();
    // nothrow new yields null instead of throwing, which the check below relies on.
    g_text_lines.reset(new (std::nothrow) TextLine[kTextLineCount]);
    if (g_text_lines == nullptr) {
        set_out_of_memory();
        return -1;
    }
    g_text_line_count = kTextLineCount;
    return 0;
}

int create_text_line(int index) {
    if (g_text_lines == nullptr || index < 0 || index >= g_text_line_count) return -1;
    // Any canvas the entry already has is dropped before the new one is made.
    free_text_line(index);
    TextLine& line = g_text_lines[index];
    line.width = kTextLineWidth;
    line.height = kTextLineHeight;
    line.pitch = kTextLineWidth;
    // The header is shared by every line and rewritten on each call: 800 wide, and 800 x 18 =
    // 14400 bytes of image.
    g_text_line_palette.width = kTextLineWidth;
    g_text_line_palette.height = -kTextLineHeight;  // top row first
    g_text_line_palette.size_image = static_cast<std::uint32_t>(line.pitch) * line.height;
    line.bits.reset(allocate_block(g_text_line_palette.size_image));
    if (line.bits == nullptr) {
        set_out_of_memory();
        return -1;
    }
    // A zeroed canvas is all background, index 0.
    std::memset(line.bits.get(), 0, g_text_line_palette.size_image);
    return 0;
}

void free_text_line(int index) {
    if (g_text_lines == nullptr || index < 0 || index >= g_text_line_count) return;
    // The entry goes back to a default TextLine: empty bits and zero sizes.
    g_text_lines[index] = TextLine{};
}

void free_text_lines() {
    g_text_lines.reset();
    g_text_line_count = 0;
}
