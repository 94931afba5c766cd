/*
 * Builds the English score line from score_ratio and ratio_text, taking the singular "game" when
 * the whole part is 1.
 */
#include "score_words.h"

#include "score_report.h"
#include "screens/title_scene.h"

std::string score_english_line(std::uint32_t frames) {
    int whole = 0, hundredths = 0;
    score_ratio(frames, &whole, &hundredths);
    const std::string games = whole == 1 ? " TESKARN game" : " TESKARN games";
    return "Score " + std::to_string(frames) + ": your computer performs " + ratio_text(frames) +
           " times the required specification, so it might play " + std::to_string(whole) + games +
           " at once.";
}
