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

// The same drawing at `size` pixels square (the shapes are defined on the unit square, so every
// size is drawn, not scaled); the packages' desktop icons come from here. Empty for size < 1.
std::vector<std::uint32_t> draw_program_icon(int size);

}  // namespace host
