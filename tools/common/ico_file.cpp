/*
 * Builds a Windows .ico file in memory from square ARGB pictures. make_ico first checks each
 * picture and encodes it as an entry: a 256-pixel picture goes through png_entry, which reorders
 * its channels and hands them to encode_png, and smaller ones are laid out by bitmap_entry as a
 * 40-byte header, colour rows and a transparency mask. Only after every entry exists does it write
 * the 6-byte header and one 16-byte directory record per picture. Each record points at its entry
 * by an offset that counts the whole directory plus the entries before it. On any failure *bytes
 * is left untouched.
 */
#include "ico_file.h"

#include <set>

#include "png_io.h"

namespace {

// The header holds three two-byte fields (reserved, type, count), and each directory record is 16
// bytes, so entry data starts at 6 + 16 × count.
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
// Every bitmap entry is declared at 32 bits a pixel, so no palette follows this header.
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kBitsPerPixel = 32;

// All numbers in the file are little-endian; only the low 16 bits of v are written.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A bitmap entry: the header with twice the height (colour rows, then the mask's), the colour
// rows bottom-up in BGRA, then the mask bottom-up, one bit a pixel, rows padded to 32 bits, set
// where the pixel is fully transparent.
std::vector<std::uint8_t> bitmap_entry(const IconPicture& p) {
    const auto n = static_cast<std::uint32_t>(p.size);
    // Bytes per mask row: one bit a pixel, rounded up to whole 32-bit words. For n = 48 that is
    // (48 + 31) / 32 = 1 word, 4 bytes, with 16 pad bits; for n = 64 it is 2 words, 8 bytes.
    const std::uint32_t mask_row = (n + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put_u32(out, kInfoHeaderSize);
    put_u32(out, n);
    // The height counts colour rows and mask rows together, hence 2n.
    put_u32(out, 2 * n);
    put_u16(out, 1);  // planes
    put_u16(out, kBitsPerPixel);
    put_u32(out, 0);  // uncompressed
    // Image size: for n = 16 this is 16·16·4 + 4·16 = 1088 bytes, exactly what the two loops below
    // append.
    put_u32(out, n * n * 4 + mask_row * n);
    for (int i = 0; i < 4; ++i) put_u32(out, 0);  // resolution and palette: unused
    // row-- > 0 runs row from n−1 down to 0 on an unsigned counter, so the bottom row is written
    // first.
    for (std::uint32_t row = n; row-- > 0;) {
        for (std::uint32_t x = 0; x < n; ++x) {
            // c is 0xAARRGGBB; writing its bytes from low to high gives B, G, R, A.
            const std::uint32_t c = p.argb[row * n + x];
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
            out.push_back(static_cast<std::uint8_t>(c >> 24));
        }
    }
    // The mask rows go bottom-up as well, each starting from zero so that only fully transparent
    // pixels set a bit.
    for (std::uint32_t row = n; row-- > 0;) {
        std::vector<std::uint8_t> bits(mask_row, 0);
        for (std::uint32_t x = 0; x < n; ++x) {
            // The leftmost pixel is the high bit of its byte: x = 9 sets 0x40 in byte 1.
            if ((p.argb[row * n + x] >> 24) == 0)
                bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

// Turns 0xAARRGGBB into the R, G, B, A byte order of RgbaImage and leaves the PNG encoding to
// encode_png, whose reason is passed back on failure.
bool png_entry(const IconPicture& p, std::vector<std::uint8_t>* out, std::string* error) {
    RgbaImage image;
    image.width = p.size;
    image.height = p.size;
    image.rgba.reserve(p.argb.size() * 4);
    for (std::uint32_t c : p.argb) {
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 16));
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 8));
        image.rgba.push_back(static_cast<std::uint8_t>(c));
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 24));
    }
    return encode_png(image, out, error);
}

}  // namespace

bool make_ico(const std::vector<IconPicture>& pictures, std::vector<std::uint8_t>* bytes,
              std::string* error) {
    // The count must fit the 16-bit count field written below.
    if (pictures.empty() || pictures.size() > 0xFFFF) {
        if (error) *error = "an icon needs 1 to 65535 pictures";
        return false;
    }
    // A size that is already in the set makes insert report false, which rejects the duplicate.
    std::set<int> sizes;
    std::vector<std::vector<std::uint8_t>> entries;
    for (const IconPicture& p : pictures) {
        const std::string which = std::to_string(p.size) + "-pixel picture";
        if (p.size < 1 || p.size > kIcoMaxSize) {
            if (error) *error = which + ": icon pictures are 1 to 256 pixels square";
            return false;
        }
        if (!sizes.insert(p.size).second) {
            if (error) *error = which + ": given twice";
            return false;
        }
        // The picture must hold exactly size × size pixels, because both encoders index argb by
        // row * n + x.
        if (p.argb.size() != static_cast<std::size_t>(p.size) * p.size) {
            if (error) *error = which + ": " + std::to_string(p.argb.size()) + " pixels";
            return false;
        }
        std::vector<std::uint8_t> entry;
        // Only the largest size is stored as PNG; every other size becomes a bitmap entry.
        if (p.size == kIcoMaxSize) {
            std::string why;
            if (!png_entry(p, &entry, &why)) {
                if (error) *error = which + ": " + why;
                return false;
            }
        } else {
            entry = bitmap_entry(p);
        }
        entries.push_back(std::move(entry));
    }
    std::vector<std::uint8_t> out;
    put_u16(out, 0);
    put_u16(out, kIconType);
    put_u16(out, static_cast<std::uint32_t>(pictures.size()));
    // The first entry starts right after the directory: with 3 pictures that is 6 + 48 = 54.
    auto offset = static_cast<std::uint32_t>(kDirectoryHeader + kDirectoryEntry * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // 256 is written as 0: the field is one byte.
        const auto side = static_cast<std::uint8_t>(pictures[i].size % kIcoMaxSize);
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // not a palette picture
        out.push_back(0);
        // One plane and 32 bits a pixel, matching the bitmap headers.
        put_u16(out, 1);
        put_u16(out, kBitsPerPixel);
        put_u32(out, static_cast<std::uint32_t>(entries[i].size()));
        put_u32(out, offset);
        // A running offset: with entries of 1088 and 4264 bytes the second starts at 54 + 1088 =
        // 1142.
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    // The entries follow in the same order as their directory records, so each recorded offset
    // lands on its entry.
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    *bytes = std::move(out);
    return true;
}
