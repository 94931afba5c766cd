/*
 * Converts between the program's V12 and VH image files and PNG for the le7tool subcommands. Each
 * command follows the same order: it answers --help, refuses at once if the build lacks PNG
 * support, and then checks its argument count. It exits 0 for help or success and 1 for any
 * refusal. The V12 and VH readers copy the whole file into a block from the program's allocator
 * with block_of and hand that block to the render loaders. The writers build an RGBA image or an
 * RGB555 pixel array in memory and write it with one call.
 */
#include "image_commands.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/owned_buffer.h"
#include "host/console_text.h"
#include "png_io.h"
#include "render/channel_widen.h"
#include "render/raw_image.h"
#include "render/v12_encode.h"
#include "render/v12_image.h"
#include "render/v12_rows.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

// Usage texts are printed on stdout by wants_help when -h or --help appears anywhere among the
// subcommand's arguments.
const char kV12ToPngUsage[] =
    "usage: le7tool v12-to-png V12 OUTDIR\n"
    "Writes each frame of the V12 image as OUTDIR/NAME-NNN.png (NAME from the V12 file name),\n"
    "its palette colours as they are stored and transparent pixels with alpha 0.\n";
const char kPngToV12Usage[] =
    "usage: le7tool png-to-v12 OUT.v12 PNG...\n"
    "Makes one V12 frame per PNG, in order, all sharing one palette of at most 256 colours.\n"
    "Fully transparent pixels become skips; other pixels keep their colour (alpha ignored).\n";
const char kVhToPngUsage[] =
    "usage: le7tool vh-to-png VH OUT.png\n"
    "Writes the VH picture as an opaque PNG, each 5-bit channel widened to the full 8-bit\n"
    "range (31 becomes 255) as the program shows it.\n";
const char kPngToVhUsage[] =
    "usage: le7tool png-to-vh PNG OUT.vh\n"
    "Writes the PNG as a VH picture of RGB555 pixels, each channel rounded to the nearest of\n"
    "the 32 levels vh-to-png writes, so an exported picture comes back unchanged (alpha\n"
    "ignored).\n";

// A validated file block in the program's allocator, handed to an image loader.
Block block_of(const std::vector<std::uint8_t>& bytes) {
    // A null block from a failed allocation is returned as is for the loader to refuse. For an
    // empty file the copy is skipped.
    Block block(allocate_block(bytes.size()));
    if (block != nullptr && !bytes.empty()) std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

// One frame of a checked image as RGBA; palette colours as stored in the file.
RgbaImage frame_to_rgba(const CV12& image, std::uint32_t n) {
    // The RGBA buffer starts all zero. Rows outside the stored ones and every pixel the runs skip
    // stay transparent black; only run pixels get alpha 255.
    const V12Frame f = image.frame(n);
    RgbaImage out;
    out.width = f.width;
    out.height = f.height;
    out.rgba.assign(static_cast<std::size_t>(f.width) * f.height * 4, 0);
    // Each palette is 768 bytes, 256 RGB triples, so palette 2 starts at byte 1536 of
    // image.palettes.
    const std::uint8_t* palette = image.palettes + static_cast<std::size_t>(f.palette) * 768;
    const std::uint8_t* p = f.rows;
    for (int r = 0; r < f.stored_rows(); ++r) {
        // Coded rows are consecutive and of varying length, and next() gives the start of the
        // following row, so rows must be walked in order.
        const V12Row coded = v12_row_at(p);
        p = coded.next();
        // Stored row r lands on image row top_blank + r; with top_blank 3, the first stored row
        // fills row 3.
        std::uint8_t* line =
            out.rgba.data() + static_cast<std::size_t>(f.top_blank + r) * f.width * 4;
        // The image was checked at load: every run lies within the width.
        walk_v12_row(coded, kV12WholeRow,
                     [&](std::uint32_t col, const std::uint8_t* index, std::uint32_t count) {
                         for (std::uint32_t k = 0; k < count; ++k) {
                             // Each index byte picks one triple; index 5 reads palette bytes 15 to
                             // 17.
                             const std::uint8_t* rgb = palette + index[k] * 3;
                             std::uint8_t* px = line + (col + k) * 4;
                             px[0] = rgb[0];
                             px[1] = rgb[1];
                             px[2] = rgb[2];
                             px[3] = 255;
                         }
                     });
    }
    return out;
}

// The picture commands need PNG; a build without it says so before anything else.
bool png_refused(const char* command) {
    // When PNG support is missing, read_png is called with an empty path only to get the build's
    // explanation, which is then reported under the command's name.
    if (png_supported()) return false;
    std::string why;
    RgbaImage none;
    read_png("", none, &why);
    fail(command, why);
    return true;
}

}  // namespace

int run_v12_to_png_command(int argc, char** argv) {
    if (wants_help(argc, argv, kV12ToPngUsage)) return 0;
    if (png_refused("v12-to-png")) return 1;
    // argv[0] is the subcommand name, so an argc of 3 means exactly two operands.
    if (argc != 3) return fail("v12-to-png", "expected V12 OUTDIR (see le7tool v12-to-png --help)");
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!read_file(local_path(argv[1]), bytes, &why)) return fail("v12-to-png", why);
    // The loader takes the length as a signed 32-bit value, so larger files are refused before the
    // cast.
    if (bytes.size() > 0x7FFFFFFF)
        return fail("v12-to-png", std::string(argv[1]) + " is too large");
    CV12HF image;
    V12Error error;
    if (image.load_from_memory(block_of(bytes), static_cast<std::int32_t>(bytes.size()), &error) !=
        0) {
        // A failed load that leaves error unset is reported as running out of memory. Otherwise
        // error carries the format problem found.
        if (!error) return fail("v12-to-png", "out of memory");
        return fail("v12-to-png", std::string(argv[1]) +
                                      ": not a well-formed V12 image: " + v12_error_line(error));
    }
    std::error_code ec;
    const fs::path folder = local_path(argv[2]);
    // An existing folder is accepted; ec is set only when creation really fails.
    fs::create_directories(folder, ec);
    if (ec)
        return fail("v12-to-png", std::string("cannot create ") + argv[2] + ": " + ec.message());
    // Output names use the input file name without its extension. Frame 7 of hero.v12 becomes
    // hero-007.png, and frames from 1000 on get four digits.
    const fs::path stem = local_path(argv[1]).stem();
    for (std::uint32_t n = 0; n < image.frame_count(); ++n) {
        RgbaImage rgba = frame_to_rgba(image, n);
        char name[32];
        std::snprintf(name, sizeof name, "-%03u.png", n);
        fs::path file = stem;
        file += name;
        const std::string path = system_text(folder / file);
        // A frame with no pixels is skipped with a notice on stdout instead of failing the
        // command, so later frames are still written.
        if (rgba.width == 0 || rgba.height == 0) {
            host::print_text(host::OutputStream::out,
                             "%s: frame %u has no pixels (%d x %d); no file written\n", argv[1], n,
                             rgba.width, rgba.height);
            continue;
        }
        if (!write_png(path, rgba, &why)) return fail("v12-to-png", why);
    }
    return 0;
}

int run_png_to_v12_command(int argc, char** argv) {
    if (wants_help(argc, argv, kPngToV12Usage)) return 0;
    if (png_refused("png-to-v12")) return 1;
    if (argc < 3)
        return fail("png-to-v12", "expected OUT.v12 PNG... (see le7tool png-to-v12 --help)");
    // The map is keyed by packed RGB for lookup, but indices are handed out by count. The first
    // new colour met is index 0, the next is 1, and so on across all input files, which share this
    // one palette.
    std::map<std::uint32_t, std::uint8_t> colours;  // RGB -> palette index, in first-seen order
    V12Palette palette{};
    std::vector<V12EncodeFrame> frames;
    std::string why;
    // PNG operands start at argv[2]; argv[1] is the output file.
    for (int i = 2; i < argc; ++i) {
        RgbaImage png;
        if (!read_png(argv[i], png, &why)) return fail("png-to-v12", why);
        V12EncodeFrame f;
        f.width = png.width;
        f.height = png.height;
        const std::size_t count = static_cast<std::size_t>(png.width) * png.height;
        f.indices.assign(count, 0);
        f.opaque.assign(count, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t* px = png.rgba.data() + k * 4;
            // A fully transparent pixel keeps index 0 and opaque 0, marking it as a skip. A partly
            // transparent pixel counts as opaque, and its alpha is dropped.
            if (px[3] == 0) continue;
            // Channels are packed as 0xRRGGBB, so (255, 128, 0) becomes 0xFF8000.
            const std::uint32_t rgb = px[0] << 16 | px[1] << 8 | px[2];
            auto it = colours.find(rgb);
            if (it == colours.end()) {
                // 256 indices fill a byte. The 257th distinct colour stops the command before
                // anything is written.
                if (colours.size() == 256) {
                    return fail("png-to-v12",
                                std::string("more than 256 colours (at ") + argv[i] + ")");
                }
                const std::uint8_t index = static_cast<std::uint8_t>(colours.size());
                palette[index] = {px[0], px[1], px[2]};
                it = colours.emplace(rgb, index).first;
            }
            f.indices[k] = it->second;
            f.opaque[k] = 1;
        }
        frames.push_back(std::move(f));
    }
    // Every frame uses the one palette. An empty result means the encoder refused a frame.
    std::vector<std::uint8_t> bytes = encode_v12({palette}, frames);
    if (bytes.empty()) return fail("png-to-v12", "a frame is too large for a V12 image");
    if (!write_file(local_path(argv[1]), bytes, &why)) return fail("png-to-v12", why);
    return 0;
}

int run_vh_to_png_command(int argc, char** argv) {
    if (wants_help(argc, argv, kVhToPngUsage)) return 0;
    if (png_refused("vh-to-png")) return 1;
    if (argc != 3) return fail("vh-to-png", "expected VH OUT.png (see le7tool vh-to-png --help)");
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!read_file(local_path(argv[1]), bytes, &why)) return fail("vh-to-png", why);
    if (bytes.size() > 0x7FFFFFFF) return fail("vh-to-png", std::string(argv[1]) + " is too large");
    // validate_vh runs before the loader, so a malformed file is reported with its reason and byte
    // offset instead of being loaded.
    if (const VhError refused = validate_vh(bytes.data(), bytes.size())) {
        return fail("vh-to-png", std::string(argv[1]) + ": not a well-formed VH picture: " +
                                     refused.what + " at byte " + std::to_string(refused.offset));
    }
    RawImage image;
    if (load_from_memory(image, block_of(bytes).release(),
                         static_cast<std::int32_t>(bytes.size())) != 0) {
        return fail("vh-to-png", "out of memory");
    }
    RgbaImage png;
    png.width = image.width;
    png.height = image.height;
    png.rgba.resize(static_cast<std::size_t>(png.width) * png.height * 4);
    for (std::size_t k = 0; k < static_cast<std::size_t>(png.width) * png.height; ++k) {
        // Pixels are RGB555, with red in bits 10-14, green in bits 5-9 and blue in bits 0-4. For
        // example, 0x7C00 is full red and widens to (255, 0, 0).
        const std::uint16_t p = image.pixels[k];
        png.rgba[k * 4 + 0] = static_cast<std::uint8_t>(widen_channel5((p >> 10) & 31));
        png.rgba[k * 4 + 1] = static_cast<std::uint8_t>(widen_channel5((p >> 5) & 31));
        png.rgba[k * 4 + 2] = static_cast<std::uint8_t>(widen_channel5(p & 31));
        png.rgba[k * 4 + 3] = 255;
    }
    if (!write_png(argv[2], png, &why)) return fail("vh-to-png", why);
    return 0;
}

int run_png_to_vh_command(int argc, char** argv) {
    if (wants_help(argc, argv, kPngToVhUsage)) return 0;
    if (png_refused("png-to-vh")) return 1;
    if (argc != 3) return fail("png-to-vh", "expected PNG OUT.vh (see le7tool png-to-vh --help)");
    RgbaImage png;
    std::string why;
    if (!read_png(argv[1], png, &why)) return fail("png-to-vh", why);
    // The array holds one RGB555 value per PNG pixel; alpha is never read.
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const std::uint8_t* px = png.rgba.data() + k * 4;
        // Each channel is narrowed to 0-31 and packed in the same bit order that vh-to-png
        // unpacks.
        pixels[k] = static_cast<std::uint16_t>(
            narrow_channel8(px[0]) << 10 | narrow_channel8(px[1]) << 5 | narrow_channel8(px[2]));
    }
    std::vector<std::uint8_t> bytes = encode_vh(png.width, png.height, pixels);
    // encode_vh returns nothing when the picture's size cannot be stored in a VH file.
    if (bytes.empty()) return fail("png-to-vh", "picture too large for a VH file");
    if (!write_file(local_path(argv[2]), bytes, &why)) return fail("png-to-vh", why);
    return 0;
}
