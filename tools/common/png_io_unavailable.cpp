// A build without libpng: the PNG commands say where they are instead.
#include "png_io.h"

namespace {

constexpr const char* kNoPng = "PNG pictures are read and written by the Linux build of le7tool";

}  // namespace

bool png_supported() {
    return false;
}

bool read_png(const std::string&, RgbaImage&, std::string* error) {
    if (error != nullptr) *error = kNoPng;
    return false;
}

bool write_png(const std::string&, const RgbaImage&, std::string* error) {
    if (error != nullptr) *error = kNoPng;
    return false;
}

bool encode_png(const RgbaImage&, std::vector<std::uint8_t>*, std::string* error) {
    if (error != nullptr) *error = kNoPng;
    return false;
}
