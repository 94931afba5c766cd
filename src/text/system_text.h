// Message text drawn with system fonts: a line is rasterised into an 8-bit text line, then its
// inked pixels are composited in one colour, with an optional drop shadow, into a Surface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/font_raster.h"
#include "render/surface.h"

inline constexpr int kFontCount = 4;
inline constexpr int kPrerenderedTextCount = 120;
inline constexpr std::uint16_t kMessageTextColour = 0x7FFD;
inline constexpr std::uint16_t kMessageShadowColour = 0x1CC5;
inline constexpr int kMessageLinePitch = 16;
inline constexpr int kMessageLineBytes = 256;  // a line and its terminator

// The description every font is made from; its defaults are set before the program starts.
extern host::LOGFONTA g_logical_font;

// Creates the text lines and the four fonts. 0, or -1 when a font cannot be created.
[[nodiscard]] int create_fonts();
void free_fonts();
// Null for an index outside 0-3 or a font not created.
const host::Font* font_for_index(int index);

// Draws text into text line 0 or 1 at (0, 0) over what the line holds.
void render_text_into_line(int line, const host::Font* font, const char* text);
// Composites `height` rows of `width` 8-bit source pixels (pitch bytes apart) into the
// destination at (x, y): non-zero bytes become colour; with a shadow (shadow >= 0) each also
// darkens the pixel one down and one right first, except in the destination's rightmost
// column (left out) and last row (no shadow below the surface).
void composite_text_line(const std::uint8_t* source, int pitch, int width, int height,
                         const Surface& destination, int x, int y, std::uint16_t colour,
                         int shadow);
// One line of text at (0, y) of the destination, with font font_index.
void draw_text_line(int y, const Surface& destination, const char* text, std::uint16_t colour,
                    int shadow, int font_index);
// Rasterises into line 0 only, so that the fonts have seen the text once.
void prerender_text(const char* text, int font_index);
void prerender_text_table();
// The texts of the start-up table, UTF-8 (some empty).
const char* prerendered_text(int index);
// Copies one message line (begin to end) into a line buffer, cut at a character boundary
// when it is longer than 255 bytes; returns the bytes copied.
std::size_t copy_message_line(const char* begin, const char* end, char (&out)[kMessageLineBytes]);
// Multi-line message text laid out in the message work surface, then put into the destination
// at (x, y) with its soft halo.
void draw_message_text(const Surface& destination, const char* text, int x, int y);
