// An outline face found through fontconfig and rendered with FreeType into coverage maps.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace mdd {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // offset of the bitmap from the pen position; top is above the baseline
    int advance = 0;        // whole pixels
    std::vector<float> coverage;  // width x height in [0, 1]
    float at(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x]; }
};

class Face {
  public:
    // The best match for a fontconfig pattern such as "IPAGothic"; null if none can be opened.
    static std::unique_ptr<Face> open(const char* pattern);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    const std::string& file() const { return file_; }
    const std::string& family() const { return family_; }
    void set_pixel_size(int pixels);
    bool has(char32_t code_point) const;
    // Renders an antialiased glyph; `embolden` thickens the outline by that many pixels.
    bool render(char32_t code_point, GlyphBitmap& out, float embolden = 0.0f) const;
    int ascender() const;  // pixels above the baseline at the current size

  private:
    Face() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_, family_;
};

}  // namespace mdd
