// Golden pictures: regions of 16-bit pictures compared pixel for pixel with PNGs under
// tests/fixtures/. TESKARN_UPDATE_GOLDEN=1 rewrites the files from what the code draws now; a
// golden file changes only in a commit that says why.
//
// Channels are stored widened to 8 bits (c << 3 | c >> 2), so every RGB555 value survives the
// round trip exactly. Pixels a test leaves out (text from a system face, whose pixels differ
// between face versions) are stored transparent and black, and are not compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "png_io.h"

namespace golden {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// Where a pixel came from, for messages: its place in the picture it was taken from, and the
// tile (frame) it belongs to when pictures were put side by side.
struct Source {
    int tile = -1;
    int x = 0;
    int y = 0;
};

// A picture to compare: pixels row by row, their sources, and the pixels left out of the
// comparison.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;
    std::vector<bool> compared;
    std::vector<Source> sources;

    Picture() = default;
    Picture(int w, int h)
        : width(w), height(h), pixels(w * h, 0), compared(w * h, true), sources(w * h) {
        for (int i = 0; i < w * h; ++i) sources[i] = {-1, i % w, i / w};
    }
    std::uint16_t& at(int x, int y) { return pixels[y * width + x]; }
    // Leaves out the rectangle r, given in the coordinates of the picture taken from.
    void leave_out(const Rect& r) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (r.contains(sources[i].x, sources[i].y)) compared[i] = false;
        }
    }
};

// The region r of a picture whose rows are `stride` pixels apart.
inline Picture crop(const std::uint16_t* pixels, int stride, const Rect& r) {
    Picture p(r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            p.at(x, y) = pixels[static_cast<std::size_t>(r.y + y) * stride + r.x + x];
            p.sources[y * r.width + x] = {-1, r.x + x, r.y + y};
        }
    }
    return p;
}

// Pictures side by side, left to right (frames of an animation in one file); messages name the
// tile by its number.
inline Picture tile(const std::vector<Picture>& parts) {
    int width = 0, height = 0;
    for (const Picture& p : parts) {
        width += p.width;
        height = std::max(height, p.height);
    }
    Picture out(width, height);
    int left = 0;
    for (std::size_t t = 0; t < parts.size(); ++t) {
        const Picture& p = parts[t];
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::size_t to = static_cast<std::size_t>(y) * width + left + x;
                out.pixels[to] = p.pixels[y * p.width + x];
                out.compared[to] = p.compared[y * p.width + x];
                out.sources[to] = p.sources[y * p.width + x];
                out.sources[to].tile = static_cast<int>(t);
            }
        }
        left += p.width;
    }
    return out;
}

// Pictures one above the other, all of the same width.
inline Picture stack(const std::vector<Picture>& parts) {
    Picture out(parts.empty() ? 0 : parts.front().width, 0);
    for (const Picture& p : parts) {
        if (p.width != out.width) ADD_FAILURE() << "stacked pictures differ in width";
        out.height += p.height;
        out.pixels.insert(out.pixels.end(), p.pixels.begin(), p.pixels.end());
        out.compared.insert(out.compared.end(), p.compared.begin(), p.compared.end());
        out.sources.insert(out.sources.end(), p.sources.begin(), p.sources.end());
    }
    return out;
}

inline std::uint8_t widen(std::uint32_t c5) {
    return static_cast<std::uint8_t>((c5 << 3) | (c5 >> 2));
}

inline std::string path_of(const std::string& name) {
    return std::string(TESKARN_SOURCE_DIR) + "/tests/fixtures/" + name + ".png";
}

inline bool updating() {
    const char* v = std::getenv("TESKARN_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

inline std::string hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

// Compares `actual` with tests/fixtures/<name>.png, or rewrites the file when updating.
inline void expect_matches(const std::string& name, const Picture& actual) {
    const std::string path = path_of(name);
    if (!png_supported()) GTEST_SKIP() << "this build reads no PNG, so no golden picture";
    if (updating()) {
        RgbaImage image;
        image.width = actual.width;
        image.height = actual.height;
        image.rgba.assign(static_cast<std::size_t>(actual.width) * actual.height * 4, 0);
        for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
            if (!actual.compared[i]) continue;
            const std::uint16_t p = actual.pixels[i];
            image.rgba[4 * i + 0] = widen((p >> 10) & 31);
            image.rgba[4 * i + 1] = widen((p >> 5) & 31);
            image.rgba[4 * i + 2] = widen(p & 31);
            image.rgba[4 * i + 3] = 255;
        }
        std::string error;
        ASSERT_TRUE(write_png(path, image, &error)) << path << ": " << error;
        std::cout << "[golden] rewrote " << path << "\n";
        return;
    }
    RgbaImage expected;
    std::string error;
    ASSERT_TRUE(read_png(path, expected, &error))
        << path << ": " << error << " (TESKARN_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(expected.width, actual.width) << path;
    ASSERT_EQ(expected.height, actual.height) << path;
    int differing = 0;
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * actual.width + x;
            const std::uint8_t* e = &expected.rgba[4 * i];
            const bool stored = e[3] == 255;
            if (stored != actual.compared[i]) {
                ADD_FAILURE() << path << ": pixel (" << x << ", " << y
                              << ") is compared in one of the test and the file only; the test "
                                 "changed what it leaves out, rewrite the file";
                return;
            }
            if (!stored) continue;
            const std::uint16_t want =
                static_cast<std::uint16_t>(((e[0] >> 3) << 10) | ((e[1] >> 3) << 5) | (e[2] >> 3));
            const std::uint16_t got = actual.pixels[i];
            if (want == got) continue;
            if (differing++ == 0) {
                const Source& from = actual.sources[i];
                std::ostringstream where;
                if (from.tile >= 0) where << "tile " << from.tile << ", ";
                where << "pixel (" << from.x << ", " << from.y << "): expected " << hex(want)
                      << ", actual " << hex(got);
                first = where.str();
            }
        }
    }
    EXPECT_EQ(differing, 0) << path << ": first differing " << first
                            << " (TESKARN_UPDATE_GOLDEN=1 rewrites the file when the change is "
                               "meant)";
}

}  // namespace golden
