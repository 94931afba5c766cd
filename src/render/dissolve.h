// The pure pixel steps of the screen transitions.
#pragma once

#include <cstdint>

#include "render/surface.h"

// The steps of a dissolve: one per cell of a 3 x 3 lattice square.
inline constexpr int kDissolveSteps = 9;
inline constexpr int kLastDissolveStep = kDissolveSteps - 1;
// Copies the cell s (0..kLastDissolveStep) of every 3 x 3 lattice square of source into target;
// after the nine steps every source pixel has been copied once.
void dissolve_step(int s, const Surface& source, const Surface& target);
// n destination pixels become source * l + destination * (256 - l), l = trunc(weight * 256).
void blend_row(int n, std::uint16_t* destination, const std::uint16_t* source, float weight);
