// The whole default data set as an archive tree, with optional preview pictures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/le7_writer.h"
#include "png_io.h"

namespace mdd {

struct DefaultData {
    Le7Node root;                                             // "DATA" and its entries
    std::vector<std::pair<std::string, RgbaImage>> previews;  // file name, picture
    int large_glyphs = 0;
};

enum class Previews {
    kNone,
    kReadme,  // the small pictures shown in the README
    kAll,     // also every picture and font at full size, for looking them over
};

// 0, or -1 with the reason in *error (a face not found, an encoder refusing its input).
int build_default_data(DefaultData& data, Previews previews, std::string* error);

}  // namespace mdd
