// The program's own icon (resource 110), drawn here rather than stored: a gold ring and T on
// a deep blue tile.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

inline constexpr int kProgramIconResource = 110;
inline constexpr int kProgramIconSize = 64;

// ARGB8888 pixels, top-down, kProgramIconSize square, straight (not premultiplied) alpha; empty
// for a resource number the program does not have.
std::vector<std::uint32_t> icon_resource(int resource);

}  // namespace host
