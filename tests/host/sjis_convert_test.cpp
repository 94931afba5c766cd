// The code-page conversions every dialog and every text line goes through: the same results from
// the system tables of each platform, and one replacement per damaged byte.
#include <gtest/gtest.h>

#include <string>

#include "host/sjis.h"

namespace {

// One text in CP932 bytes and in UTF-8, with a label for failure messages.
struct Conversion {
    const char* what;
    std::string cp932;
    std::string utf8;
};

TEST(SjisConvert, BothWaysByTable) {
    const Conversion cases[] = {
        {"ASCII, backslash and tilde", "a\\b~c", "a\\b~c"},
        {"the window title",
         "\x83\x65\x83\x58\x83\x4A\x81\x5B\x83\x93\x81\x60\x83\x7E\x83\x89\x83\x6D\x83\x58"
         " Rezuzi\x81\x60\x8C\xF6\x8E\xAE\x83\x78\x83\x93\x83\x60\x83\x7D\x81\x5B\x83\x4E\x83\x65"
         "\x83\x58\x83\x67",
         "テスカーン～ミラノス Rezuzi～公式ベンチマークテスト"},
        {"a trail byte that is a backslash", "\x95\x5C", "表"},
        {"half-width katakana", "\xB1\xDD", "ｱﾝ"},
        {"line ends", "\r\n", "\r\n"},
    };
    // Each case is checked both ways, so for these texts the two conversions must undo each other
    // exactly.
    for (const Conversion& c : cases) {
        EXPECT_EQ(host::cp932_to_utf8(c.cp932), c.utf8) << c.what;
        EXPECT_EQ(host::utf8_to_cp932(c.utf8), c.cp932) << c.what;
    }
}

TEST(SjisConvert, DamagedBytesBecomeOneReplacementEach) {
    const Conversion cases[] = {
        {"a lead byte at the end", "A\x83", "A\xEF\xBF\xBD"},
        {"a lead byte before a space", "\x83 B", "\xEF\xBF\xBD B"},
    };
    // A lead byte with no valid trail byte becomes a single U+FFFD (EF BF BD), and the byte after
    // it is kept, as the space and 'B' of the second case show.
    for (const Conversion& c : cases) EXPECT_EQ(host::cp932_to_utf8(c.cp932), c.utf8) << c.what;
    // The literal is split after \xFF so that 'b' is not read as another hex digit of the escape;
    // the invalid byte becomes '?'.
    EXPECT_EQ(host::utf8_to_cp932("a\xFF"
                                  "b"),
              "a?b")
        << "a byte that is no UTF-8";
}

TEST(SjisConvert, Utf32CarriesCodePoints) {
    // Each character gives one code point, whether it takes two bytes, like 0x95 0x5C, or one,
    // like the half-width 0xB1.
    EXPECT_EQ(host::cp932_to_utf32("A\x95\x5C\xB1"), (std::u32string{U'A', U'表', U'ｱ'}));
    // A lone lead byte gives one replacement code point here too.
    EXPECT_EQ(host::cp932_to_utf32("\x83"), std::u32string{U'\xFFFD'});
}

}  // namespace
