// Windows icon files (.ico): one picture at several sizes in one file, the form in which an
// executable's icon resource is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IconPicture {
    int size = 0;                     // pixels square, 1 to 256
    std::vector<std::uint32_t> argb;  // size x size, rows top to bottom, straight alpha
};

inline constexpr int kIcoMaxSize = 256;

// The .ico file of `pictures`, in their order. 256-pixel pictures are stored as PNG (the form
// Windows expects at that size), smaller ones as 32-bit bitmaps with alpha and a transparency
// mask for whatever draws without alpha. false with the reason in *error: no pictures, a size
// out of range or given twice, pixels missing, or no PNG encoder in this build.
bool make_ico(const std::vector<IconPicture>& pictures, std::vector<std::uint8_t>* bytes,
              std::string* error);
