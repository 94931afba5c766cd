/*
 * Reads and writes PNG through libpng's simplified png_image API, always as 8-bit RGBA with rows
 * top to bottom. Each call makes one PngImage on the stack, which zeroes the png_image, sets its
 * version, and frees libpng's state when it goes out of scope, on early returns too. Failures
 * return false with libpng's own message, prefixed by the path for the file calls.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>

namespace {

// Owns libpng's simplified-API state for one file.
class PngImage {
  public:
    // The simplified API expects a zeroed struct with its version set before any begin-read or
    // write call.
    PngImage() {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    // Runs on every path out of the calls below, so the state from a failed or finished read is
    // always released.
    ~PngImage() { png_image_free(&image_); }
    // Copies are deleted because two owners would free the same libpng state.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image* get() { return &image_; }
    std::string message() const { return image_.message; }

  private:
    png_image image_;
};

}  // namespace

// This build links libpng, so the PNG commands are available.
bool png_supported() {
    return true;
}

bool read_png(const std::string& path, RgbaImage& image, std::string* error) {
    PngImage png;
    if (!png_image_begin_read_from_file(png.get(), path.c_str())) {
        if (error) *error = path + ": " + png.message();
        return false;
    }
    // Setting the format after begin_read asks libpng to convert whatever the file holds to RGBA;
    // PNG_IMAGE_SIZE then gives width × height × 4 bytes.
    png.get()->format = PNG_FORMAT_RGBA;
    const std::size_t bytes = PNG_IMAGE_SIZE(*png.get());
    // The buffer is only allocated after this limit of 65535 each way has been checked.
    if (png.get()->width > 0xFFFF || png.get()->height > 0xFFFF) {
        if (error) *error = path + ": picture larger than 65535 pixels across or down";
        return false;
    }
    std::vector<std::uint8_t> pixels(bytes);
    // No background and no colormap; a row stride of 0 means rows packed at width × 4 bytes.
    if (!png_image_finish_read(png.get(), nullptr, pixels.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message();
        return false;
    }
    image.width = static_cast<int>(png.get()->width);
    image.height = static_cast<int>(png.get()->height);
    image.rgba = std::move(pixels);
    return true;
}

bool write_png(const std::string& path, const RgbaImage& image, std::string* error) {
    // rgba must hold at least width × height × 4 bytes; any bytes beyond that are not written.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        if (error) *error = path + ": empty picture";
        return false;
    }
    PngImage png;
    png.get()->width = static_cast<png_uint_32>(image.width);
    png.get()->height = static_cast<png_uint_32>(image.height);
    png.get()->format = PNG_FORMAT_RGBA;
    // Not converted to 8 bits, packed rows (stride 0), no colormap.
    if (!png_image_write_to_file(png.get(), path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message();
        return false;
    }
    return true;
}

bool encode_png(const RgbaImage& image, std::vector<std::uint8_t>* bytes, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        if (error) *error = "empty picture";
        return false;
    }
    PngImage png;
    png.get()->width = static_cast<png_uint_32>(image.width);
    png.get()->height = static_cast<png_uint_32>(image.height);
    png.get()->format = PNG_FORMAT_RGBA;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only sets size to the number of bytes the PNG needs.
    if (!png_image_write_to_memory(png.get(), nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        if (error) *error = png.message();
        return false;
    }
    bytes->resize(size);
    if (!png_image_write_to_memory(png.get(), bytes->data(), &size, 0, image.rgba.data(), 0,
                                   nullptr)) {
        if (error) *error = png.message();
        return false;
    }
    // The second call sets size to the bytes actually written, and this resize keeps just those.
    bytes->resize(size);
    return true;
}
