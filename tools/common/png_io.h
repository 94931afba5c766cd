// PNG files as 8-bit RGBA pictures, for the tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4, rows top to bottom
};

// False in a build without a PNG library: then every call fails with the reason.
bool png_supported();

// Any PNG, converted to RGBA. false with the reason in *error.
bool read_png(const std::string& path, RgbaImage& image, std::string* error);
bool write_png(const std::string& path, const RgbaImage& image, std::string* error);
// The PNG file's bytes, for formats that carry a PNG inside (the 256-pixel picture of an icon).
bool encode_png(const RgbaImage& image, std::vector<std::uint8_t>* bytes, std::string* error);
