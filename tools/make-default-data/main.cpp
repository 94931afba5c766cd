// make-default-data OUT.le7 [--previews DIR | --inspect DIR]
// Paints and packs the default data set. The output depends only on this source and the
// installed IPA faces, so two runs give the same bytes.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/le7_writer.h"
#include "default_data.h"
#include "png_io.h"

// Returns 0 on success, 1 when building or writing fails, and 2 for bad arguments; each failure
// prints a message to stderr.
int main(int argc, char** argv) {
    const char* out = nullptr;
    std::string previews;
    mdd::Previews kind = mdd::Previews::kNone;
    for (int i = 1; i < argc; ++i) {
        // An option with no directory after it, a second positional argument, or any other
        // argument starting with '-' reaches the final branch and ends in the usage message.
        if ((std::strcmp(argv[i], "--previews") == 0 || std::strcmp(argv[i], "--inspect") == 0) &&
            i + 1 < argc) {
            // The third character tells the two options apart: 'p' from --previews selects
            // kReadme, and --inspect selects kAll. When both are given, the later one wins.
            kind = argv[i][2] == 'p' ? mdd::Previews::kReadme : mdd::Previews::kAll;
            previews = argv[++i];
        } else if (out == nullptr && argv[i][0] != '-') {
            out = argv[i];
        } else {
            out = nullptr;
            break;
        }
    }
    if (out == nullptr) {
        std::fprintf(stderr, "usage: make-default-data OUT.le7 [--previews DIR | --inspect DIR]\n");
        return 2;
    }
    // The reported time covers building, writing the archive and writing the previews.
    const auto start = std::chrono::steady_clock::now();
    mdd::DefaultData data;
    std::string error;
    if (mdd::build_default_data(data, kind, &error) != 0) {
        std::fprintf(stderr, "make-default-data: %s\n", error.c_str());
        return 1;
    }
    if (write_le7_file(data.root, out, &error) != 0) {
        std::fprintf(stderr, "make-default-data: %s: %s\n", out, error.c_str());
        return 1;
    }
    // The first PNG that fails to write stops the run with status 1, after the archive has already
    // been written.
    for (const auto& [name, image] : data.previews) {
        const std::string path = previews + "/" + name;
        if (!write_png(path, image, &error)) {
            std::fprintf(stderr, "make-default-data: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("make-default-data: %s written in %.2f s (%d large-font glyphs)\n", out, seconds,
                data.large_glyphs);
    return 0;
}
