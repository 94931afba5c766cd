// The two title pictures: one desert fortress painted by day and by night. The geometry is the
// same in both, so the dissolve between them reads as the light changing over one place.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace mdd {

enum class Mood { kDay, kNight };

inline constexpr int kTitleWidth = 800;
inline constexpr int kTitleHeight = 600;

Canvas paint_title(Mood mood);

}  // namespace mdd
