// The score message in plain English, for consoles that cannot show the scene's Japanese.
#pragma once

#include <cstdint>
#include <string>

// The scene's message for `frames` in one line of ASCII, with the same numbers: the score, the
// ratio to the required speed and the games at once.
std::string score_english_line(std::uint32_t frames);
