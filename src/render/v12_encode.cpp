/*
 * Builds file images in memory: V12 files from palettes and frames of palette indices, and VH
 * files from RGB555 pixels. encode_v12 writes the header, a table of frame offsets and the
 * palettes. Each frame then gets a record header holding its size, its palette and its count of
 * blank rows at the top and bottom, followed by its other rows in run form. A frame's opaque mask
 * may be empty, which makes every pixel opaque. Any input out of range yields an empty vector.
 */
#include "render/v12_encode.h"

#include <algorithm>

#include "core/bytes.h"
#include "render/raw_image.h"
#include "render/v12_image.h"

namespace {

// Low byte first.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

bool opaque_at(const V12EncodeFrame& f, std::size_t i) {
    // An empty mask counts every pixel as opaque.
    return f.opaque.empty() || f.opaque[i];
}

bool row_blank(const V12EncodeFrame& f, int y) {
    for (int x = 0; x < f.width; ++x) {
        if (opaque_at(f, static_cast<std::size_t>(y) * f.width + x)) return false;
    }
    return true;
}

// One coded row: length, skip, then runs each followed by a skip; the last skip is left out
// when the row's last run reaches the right edge. False if the row outgrows 65535 bytes.
bool encode_row(const V12EncodeFrame& f, int y, std::vector<std::uint8_t>& out) {
    const std::size_t length_at = out.size();
    // This is a placeholder; the row's length is patched in once the row is complete.
    put_u16(out, 0);
    // A blank row is just a zero length.
    if (row_blank(f, y)) return true;
    const std::size_t base = static_cast<std::size_t>(y) * f.width;
    int x = 0;
    while (x < f.width) {
        int skip = 0;
        while (x < f.width && !opaque_at(f, base + x)) ++x, ++skip;
        // Trailing transparent pixels end the row with one last skip. For width 5 with pixels 1
        // and 2 opaque, the row is: skip 1, run 2 with its two indices, then skip 2, making a
        // length of 8.
        if (x == f.width) {
            put_u16(out, skip);
            break;
        }
        put_u16(out, skip);
        const std::size_t run_at = out.size();
        put_u16(out, 0);
        int run = 0;
        while (x < f.width && opaque_at(f, base + x)) {
            out.push_back(f.indices[base + x]);
            ++x, ++run;
        }
        // The run's count is written into its placeholder once the run has ended.
        write_u16le(out.data() + run_at, static_cast<std::uint16_t>(run));
    }
    // The length leaves out its own 2 bytes.
    const std::size_t length = out.size() - length_at - 2;
    if (length > 0xFFFF) return false;
    write_u16le(out.data() + length_at, static_cast<std::uint16_t>(length));
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_v12(const std::vector<V12Palette>& palettes,
                                     const std::vector<V12EncodeFrame>& frames) {
    if (palettes.size() > 0xFFFF || frames.size() > 0xFFFF) return {};
    // The header plus one zeroed 4-byte offset per frame; palettes and frame records are appended
    // after these.
    std::vector<std::uint8_t> out(kV12HeaderSize + 4 * frames.size(), 0);
    out[0] = 'V';
    out[1] = '1';
    out[2] = '2';
    write_u16le(out.data() + 4, static_cast<std::uint16_t>(palettes.size()));
    write_u16le(out.data() + 6, static_cast<std::uint16_t>(frames.size()));
    for (const V12Palette& p : palettes) {
        // Each palette's colours are appended as raw bytes, in order.
        for (const auto& rgb : p) out.insert(out.end(), rgb.begin(), rgb.end());
    }
    for (std::size_t n = 0; n < frames.size(); ++n) {
        const V12EncodeFrame& f = frames[n];
        const std::size_t pixels = static_cast<std::size_t>(f.width) * f.height;
        // With no palettes at all, every frame fails this check.
        if (f.width < 0 || f.height < 0 || f.width > 0xFFFF || f.height > 0xFFFF ||
            f.indices.size() < pixels || (!f.opaque.empty() && f.opaque.size() < pixels) ||
            f.palette >= palettes.size()) {
            return {};
        }
        if (out.size() > 0xFFFFFFFFu) return {};
        // The frame's offset is measured from the start of the file, pointing at the record about
        // to be appended.
        write_u32le(out.data() + kV12HeaderSize + 4 * n, static_cast<std::uint32_t>(out.size()));
        int top = 0;
        while (top < f.height && top < 255 && row_blank(f, top)) ++top;
        int bottom = 0;
        // Bottom rows are counted only when non-blank rows remain, and never reach into the rows
        // already counted as top.
        if (top < f.height) {
            while (bottom < 255 && bottom < f.height - top && row_blank(f, f.height - 1 - bottom)) {
                ++bottom;
            }
        }
        const std::size_t record = out.size();
        // Width goes at 4, height at 6, palette at 8, top at 11 and bottom at 12; every other
        // header byte stays zero.
        out.resize(record + kV12FrameHeaderSize, 0);
        write_u16le(out.data() + record + 4, static_cast<std::uint16_t>(f.width));
        write_u16le(out.data() + record + 6, static_cast<std::uint16_t>(f.height));
        write_u16le(out.data() + record + 8, f.palette);
        out[record + 11] = static_cast<std::uint8_t>(top);
        out[record + 12] = static_cast<std::uint8_t>(bottom);
        // With height 10, blank rows 0-2 and 8-9 give top 3, bottom 2, and coded rows 3-7.
        if (top == f.height) continue;
        for (int y = top; y < f.height - bottom; ++y) {
            if (!encode_row(f, y, out)) return {};
        }
    }
    // The whole file must fit in a signed 32-bit size.
    if (out.size() > 0x7FFFFFFFu) return {};
    return out;
}

std::vector<std::uint8_t> encode_vh(int width, int height,
                                    const std::vector<std::uint16_t>& pixels) {
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF ||
        pixels.size() < static_cast<std::size_t>(width) * height) {
        return {};
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // The VH header is 8 bytes: the identification in bytes 0-3 (with bytes 2 and 3 left zero),
    // then the width and height, followed by each pixel written little-endian.
    std::vector<std::uint8_t> out(kVhHeaderSize + 2 * count, 0);
    out[0] = 'V';
    out[1] = 'H';
    write_u16le(out.data() + 4, static_cast<std::uint16_t>(width));
    write_u16le(out.data() + 6, static_cast<std::uint16_t>(height));
    for (std::size_t i = 0; i < count; ++i) {
        write_u16le(out.data() + kVhHeaderSize + 2 * i, pixels[i]);
    }
    return out;
}
