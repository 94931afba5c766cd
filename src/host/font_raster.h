// The text rasteriser: fonts made from a logical description, and Shift-JIS text drawn into
// 8-bit canvases the way the program's window system draws a line of text with an opaque
// background. Ink is binary (no anti-aliasing), which the compositing of text lines relies on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t OUT_STROKE_PRECIS = 3;
inline constexpr std::uint8_t CLIP_STROKE_PRECIS = 2;
inline constexpr std::uint8_t DRAFT_QUALITY = 1;
inline constexpr std::uint8_t FF_MODERN = 0x30;
inline constexpr int LF_FACESIZE = 32;

// The logical-font description. Only the height, the weight and the face name change what is
// drawn; the other fields are kept because the program fills them.
struct LOGFONTA {
    std::int32_t lfHeight = 0;  // < 0: character height in pixels; > 0: cell height in pixels
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = FW_NORMAL;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = SHIFTJIS_CHARSET;
    std::uint8_t lfOutPrecision = OUT_STROKE_PRECIS;
    std::uint8_t lfClipPrecision = CLIP_STROKE_PRECIS;
    std::uint8_t lfQuality = DRAFT_QUALITY;
    std::uint8_t lfPitchAndFamily = FF_MODERN;
    char lfFaceName[LF_FACESIZE] = {};  // Shift-JIS, terminated
};

class Font;
struct FontDeleter {
    void operator()(Font* font) const;
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

// Finds a face for the description (the program's face names through a substitution table,
// then the name itself, then any face with Japanese coverage) at the requested size.
// Null when no face can be found or loaded.
FontPtr create_font_indirect(const LOGFONTA& description);

// An 8-bit canvas: `pitch` bytes from one row to the next.
struct TextCanvas {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

inline constexpr std::uint8_t kTextInk = 0xFF;

// Draws `bytes` bytes of Shift-JIS text with the top-left of its cell at (x, y): the cell
// (the advances of all characters by the font's cell height) is first set to 0, then every
// ink pixel to kTextInk, all clipped to the canvas. A character the face lacks shows the
// face's missing-glyph shape. Returns the width of the cell (the sum of the advances).
int text_out(const TextCanvas& canvas, const Font& font, int x, int y, const char* text,
             std::size_t bytes);

struct FontInfo {
    std::string family;  // UTF-8
    std::string file;
    int pixel_size = 0;  // em size in pixels
    int ascent = 0;      // baseline below the top of the cell
    int descent = 0;     // cell rows below the baseline
};
FontInfo font_info(const Font& font);

// Face lookup by family name (UTF-8), optionally falling back to any face with Japanese
// coverage. Empty file name when nothing fits.
struct FaceLocation {
    std::string file;
    int index = 0;
    std::string family;
};
FaceLocation find_face(const std::string& family, bool japanese_fallback);

}  // namespace host
