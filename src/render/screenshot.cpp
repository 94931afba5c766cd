/*
 * Saves the back buffer as a 24-bit BMP. save_screenshot turns each RGB555 pixel into blue, green
 * and red bytes and pads each row to 4 bytes, then calls write_bmp24. write_bmp24 writes the
 * headers and the pixels to a ".tmp" file beside the target, flipping the rows in place to
 * bottom-up order while it writes. The temporary file is synced and renamed over the target only
 * after every write has succeeded. The backend is told about the file only after the rename.
 */
#include "render/screenshot.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "host/backend.h"
#include "host/file_io.h"

namespace {

inline constexpr std::uint32_t kFileHeaderSize = 14;
inline constexpr std::uint32_t kInfoHeaderSize = 40;
static_assert(kFileHeaderSize + kInfoHeaderSize == kBmpHeadersSize);

std::uint32_t row_size_of(std::int32_t width) {
    // Three bytes per pixel, rounded up to a multiple of 4: width 800 gives 2400, width 801 gives
    // 2403, padded to 2404.
    return (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
}

// The temporary file lives next to the target so the final rename stays on one file system.
// It is removed on every way out unless it was renamed, or could not be opened (then it may be
// someone else's).
class TempFile {
  public:
    explicit TempFile(const char* target) : path_(std::string(target) + ".tmp") {}
    ~TempFile() {
        close();
        // If open never succeeded, opened_ stays false and nothing is removed. After a failed
        // commit, renamed_ stays false and the temporary file is removed.
        if (opened_ && !renamed_) host::remove_file(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool open() {
        const host::OpenResult r = host::open_exclusive_write(path_.c_str());
        // Any status other than ok leaves file_ as kNoFile, so the later close does nothing.
        if (r.status != host::OpenStatus::ok) return false;
        file_ = r.file;
        opened_ = true;
        return true;
    }
    bool write(const void* data, std::uint32_t bytes) {
        // A short write counts as a failure, just like an error.
        return host::write_file(file_, data, bytes) == static_cast<std::int64_t>(bytes);
    }
    // Closed before the rename: Windows renames no file that is open without sharing.
    bool commit(const char* target) {
        // The rename is attempted only after the sync succeeds. If the sync fails, the file stays
        // open, and the destructor closes it and removes it.
        if (!host::sync_file(file_)) return false;
        close();
        renamed_ = host::rename_file(path_.c_str(), target);
        return renamed_;
    }

  private:
    void close() {
        if (file_ != host::kNoFile) host::close_file(file_);
        file_ = host::kNoFile;
    }

    std::string path_;
    host::FileId file_ = host::kNoFile;
    bool opened_ = false;
    bool renamed_ = false;
};

// Flips on construction and back on every way out.
class FlippedRows {
  public:
    explicit FlippedRows(const Surface& d) : d_(d) { flip_rows(d_); }
    ~FlippedRows() { flip_rows(d_); }
    FlippedRows(const FlippedRows&) = delete;
    FlippedRows& operator=(const FlippedRows&) = delete;

  private:
    // This is a reference, so the Surface passed in must outlive this object.
    const Surface& d_;
};

}  // namespace

std::uint8_t expand_channel(std::uint32_t c8) {
    // The inputs are multiples of 8 from 0 to 248. The ends are pinned to the full byte range and
    // everything between moves up by 2, so 128 becomes 130.
    if (c8 == 0) return 0;
    if (c8 >= 248) return 255;
    return static_cast<std::uint8_t>(c8 + 2);
}

void flip_rows(const Surface& d) {
    // With fewer than two rows there is nothing to swap.
    if (d.pixels == nullptr || d.height < 2 || d.width <= 0) return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(d.pixels);
    // Only the pixel bytes are swapped; each row's padding stays where it is.
    const std::size_t row_bytes = static_cast<std::size_t>(d.width) * 3;
    // With an odd height, the middle row stays in place.
    for (std::int32_t i = 0; i < d.height / 2; ++i) {
        std::uint8_t* top = bytes + static_cast<std::size_t>(i) * d.pitch;
        std::uint8_t* bottom = bytes + static_cast<std::size_t>(d.height - 1 - i) * d.pitch;
        std::swap_ranges(top, top + row_bytes, bottom);
    }
}

int write_bmp24(const char* path, const Surface& d) {
    if (path == nullptr || d.pixels == nullptr || d.width <= 0 || d.height <= 0) return -1;
    const std::uint64_t image_bytes =
        static_cast<std::uint64_t>(d.pitch) * static_cast<std::uint32_t>(d.height);
    // The BMP file-size field holds 32 bits, so headers plus pixels must fit in it.
    if (image_bytes + kBmpHeadersSize > 0xFFFFFFFFu) return -1;

    std::uint8_t header[kBmpHeadersSize] = {};
    write_u16le(header + 0, 0x4D42);  // "BM"
    // Layout: 2 holds the file size, 10 the pixel offset (54), 14 the info size, 18 the width, 22
    // the height, 26 the planes, 28 the bits per pixel, and 34 the image size. Compression and
    // every other field stay zero.
    write_u32le(header + 2, static_cast<std::uint32_t>(kBmpHeadersSize + image_bytes));
    write_u32le(header + 10, kBmpHeadersSize);
    write_u32le(header + 14, kInfoHeaderSize);
    write_u32le(header + 18, static_cast<std::uint32_t>(d.width));
    write_u32le(header + 22, static_cast<std::uint32_t>(d.height));  // positive: bottom row first
    write_u16le(header + 26, 1);
    write_u16le(header + 28, 24);
    write_u32le(header + 34, static_cast<std::uint32_t>(image_bytes));

    TempFile file(path);
    if (!file.open()) return -1;
    {
        // The rows are flipped back when this scope closes, which happens before the commit and
        // also on the early return below.
        FlippedRows bottom_up(d);
        if (!file.write(header, kFileHeaderSize) ||
            !file.write(header + kFileHeaderSize, kInfoHeaderSize) ||
            !file.write(d.pixels, static_cast<std::uint32_t>(image_bytes))) {
            // On this return, bottom_up restores the buffer first, and then the TempFile
            // destructor closes and removes the temporary file.
            return -1;
        }
    }
    if (!file.commit(path)) return -1;
    host::backend().file_written(path);
    return 0;
}

int save_screenshot(const BackBuffer& bb, const char* path) {
    Surface s;
    surface_of_back_buffer(bb, s);
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return -1;
    const std::uint32_t row_size = row_size_of(s.width);
    OwnedBuffer buffer;
    if (buffer.allocate(
            static_cast<std::int32_t>(row_size * static_cast<std::uint32_t>(s.height))) != 0)
        return -1;
    for (std::int32_t y = 0; y < s.height; ++y) {
        // pitch is in bytes, so half of it is the row stride in pixels.
        const std::uint16_t* source = s.pixels + static_cast<std::size_t>(y) * (s.pitch / 2);
        std::uint8_t* out = buffer.data + static_cast<std::size_t>(y) * row_size;
        for (std::int32_t x = 0; x < s.width; ++x, out += 3) {
            const std::uint16_t p = source[x];
            // BMP stores each pixel as blue, green, red.
            out[0] = expand_channel(blue8(p));
            out[1] = expand_channel(green8(p));
            out[2] = expand_channel(red8(p));
        }
        // out now points just past the row's pixels, so this zeroes the padding bytes before the
        // next row begins.
        std::memset(out, 0, row_size - static_cast<std::uint32_t>(s.width) * 3);
    }
    Surface description;
    description.pixels = reinterpret_cast<std::uint16_t*>(buffer.data);
    description.width = s.width;
    description.height = s.height;
    // With pitch set to the row size, write_bmp24 writes exactly the rows and padding built above.
    description.pitch = row_size;
    return write_bmp24(path, description);
}
