// Writes the program's icon as PNG files in the layout of the hicolor icon theme, for the
// Linux packages: OUTDIR/<size>x<size>/apps/NAME.png for every size asked for. Each size is drawn
// by the same code as the window's icon, not scaled from one picture.
//   export-icons OUTDIR NAME SIZE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/program_icon.h"
#include "png_io.h"

namespace {

constexpr int kMaxSize = 1024;

bool parse_size(const char* text, int* size) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > kMaxSize) return false;
    *size = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: export-icons OUTDIR NAME SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        int size = 0;
        if (!parse_size(argv[i], &size)) {
            std::fprintf(stderr, "export-icons: size '%s' is not a whole number from 1 to %d\n",
                         argv[i], kMaxSize);
            return 2;
        }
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
