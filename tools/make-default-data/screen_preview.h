// A mock-up of the title screen with the headline and the start prompt, composed the way the
// program composes it, for looking the default data over (not part of the archive).
#pragma once

#include <cstdint>
#include <vector>

#include "face.h"
#include "png_io.h"
#include "render/v12_encode.h"

namespace mdd {

struct ScreenParts {
    const std::vector<std::uint16_t>* title;  // 800 x 600 RGB555
    const V12Palette* large_palette;
    const V12EncodeFrame* large_sheet;
    const std::vector<std::uint8_t>* advances;
    const V12Palette* box_palette;
    const std::vector<V12EncodeFrame>* box_frames;
};

RgbaImage compose_screen(const ScreenParts& parts, Face& text_face);

}  // namespace mdd
