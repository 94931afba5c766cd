// The mouse pointer and the message box with its button plate and labels.
#pragma once

#include <vector>

#include "face.h"
#include "sprite.h"

namespace mdd {

inline constexpr int kHotSpotX = 33;
inline constexpr int kHotSpotY = 9;
inline constexpr int kBoxWidth = 440;
inline constexpr int kBoxHeight = 180;
inline constexpr int kButtonWidth = 94;
inline constexpr int kButtonHeight = 24;

Picture paint_cursor();
// Frames 0-5: the box, the plate, then the labels OK, a spare one, YES and NO.
std::vector<Picture> paint_message_box(Face& label_face);

}  // namespace mdd
