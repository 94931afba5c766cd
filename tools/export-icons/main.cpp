// Writes the program's icon, each size drawn by the same code as the window's icon rather than
// scaled from one picture:
//   export-icons OUTDIR NAME SIZE...   PNG files in the layout of the hicolor icon theme, for
//                                      the Linux packages: OUTDIR/<size>x<size>/apps/NAME.png
//   export-icons --ico FILE SIZE...    one Windows .ico holding every size, for the Windows
//                                      edition's icon resource
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/program_icon.h"
#include "ico_file.h"
#include "png_io.h"

namespace {

// The largest side accepted on the command line; for --ico, make_ico narrows it further to 256.
constexpr int kMaxSize = 1024;

// Accepts only a whole decimal number with nothing after it: "48" passes, while "48px", "" and "0"
// fail.
bool parse_size(const char* text, int* size) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > kMaxSize) return false;
    *size = static_cast<int>(v);
    return true;
}

// Appends argv[first] onward to sizes and stops at the first bad one with a message.
bool parse_sizes(int argc, char** argv, int first, std::vector<int>* sizes) {
    for (int i = first; i < argc; ++i) {
        int size = 0;
        if (!parse_size(argv[i], &size)) {
            std::fprintf(stderr, "export-icons: size '%s' is not a whole number from 1 to %d\n",
                         argv[i], kMaxSize);
            return false;
        }
        sizes->push_back(size);
    }
    return true;
}

// Draws every size with draw_program_icon and packs the pictures with make_ico before opening the
// file, so a size over 256 or given twice fails before anything is written.
int write_ico(const std::string& path, const std::vector<int>& sizes) {
    std::vector<IconPicture> pictures;
    for (int size : sizes) pictures.push_back({size, host::draw_program_icon(size)});
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!make_ico(pictures, &bytes, &error)) {
        std::fprintf(stderr, "export-icons: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // trunc replaces any older icon at the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // close flushes the stream, so a failed write shows in the stream state that is checked next.
    out.close();
    if (!out) {
        std::fprintf(stderr, "export-icons: cannot write %s\n", path.c_str());
        std::error_code ec;
        std::filesystem::remove(path, ec);  // no half an icon for the build to pick up
        return 1;
    }
    return 0;
}

// For each size, draws the icon, converts its 0xAARRGGBB pixels to RGBA bytes and writes
// OUTDIR/<size>x<size>/apps/NAME.png. It stops at the first failure, and the sizes already written
// stay on disk.
int write_theme(const std::filesystem::path& out, const std::string& name,
                const std::vector<int>& sizes) {
    for (int size : sizes) {
        const std::vector<std::uint32_t> argb = host::draw_program_icon(size);
        RgbaImage image;
        image.width = size;
        image.height = size;
        image.rgba.reserve(argb.size() * 4);
        for (std::uint32_t c : argb) {
            image.rgba.push_back(static_cast<std::uint8_t>(c >> 16));
            image.rgba.push_back(static_cast<std::uint8_t>(c >> 8));
            image.rgba.push_back(static_cast<std::uint8_t>(c));
            image.rgba.push_back(static_cast<std::uint8_t>(c >> 24));
        }
        const std::string dim = std::to_string(size);
        const std::filesystem::path dir = out / (dim + "x" + dim) / "apps";
        std::error_code ec;
        // create_directories also succeeds when the folder already exists.
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "export-icons: cannot make %s: %s\n", dir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        std::string error;
        const std::filesystem::path file = dir / (name + ".png");
        if (!write_png(file.string(), image, &error)) {
            std::fprintf(stderr, "export-icons: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

// At least one size has to follow the two leading arguments, so argc must be 4 or more.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: export-icons OUTDIR NAME SIZE...\n"
                     "       export-icons --ico FILE SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    // The sizes are parsed before the mode is chosen, so both forms reject a bad size the same
    // way, with exit status 2.
    if (!parse_sizes(argc, argv, 3, &sizes)) return 2;
    // --ico is recognised only as the first argument; anything else there is taken as OUTDIR.
    if (std::strcmp(argv[1], "--ico") == 0) return write_ico(argv[2], sizes);
    return write_theme(argv[1], argv[2], sizes);
}
