// The title logo: the product title set large with a metallic fill and a dark outline.
#pragma once

#include "face.h"
#include "sprite.h"

namespace mdd {

inline constexpr int kLogoMaxWidth = 760;

// The logo as it looks on black; its pixels fade to black at the outer edge, because it is
// only ever drawn opaque onto a black screen.
Picture paint_logo(Face& face);

}  // namespace mdd
