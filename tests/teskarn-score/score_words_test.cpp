// The score in English, for consoles that cannot show the scene's Japanese: the same numbers as
// the scene's message.
#include <gtest/gtest.h>

#include <string>

#include "score_report.h"
#include "score_words.h"

namespace {

TEST(ScoreWords, TheEnglishLineHasTheMessagesNumbers) {
    const struct {
        std::uint32_t frames;
        const char* line;
    } cases[] = {
        {12345,
         "Score 12345: your computer performs 102.87 times the required specification, so it "
         "might play 102 TESKARN games at once."},
        {119,
         "Score 119: your computer performs 0.99 times the required specification, so it might "
         "play 0 TESKARN games at once."},
        {120,
         "Score 120: your computer performs 1.00 times the required specification, so it might "
         "play 1 TESKARN game at once."},
        {0,
         "Score 0: your computer performs 0.00 times the required specification, so it might "
         "play 0 TESKARN games at once."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(score_english_line(c.frames), c.line);
        // The numbers are the scene's: its message holds the same score and ratio.
        const std::vector<std::string> message = score_message_lines(c.frames);
        EXPECT_NE(message[0].find(std::to_string(c.frames)), std::string::npos);
        EXPECT_NE(message[1].find(" " + ratio_text(c.frames) + "倍"), std::string::npos);
    }
}

}  // namespace
