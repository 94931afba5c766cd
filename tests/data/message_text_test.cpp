// Messages are Shift-JIS; a path in one is UTF-8 in a span of its own, so that the box shows the
// path's own characters whatever code page 932 lacks.
#include <gtest/gtest.h>

#include <string>

#include "data/paths.h"
#include "host/sjis.h"

namespace {

TEST(MessageText, PathsKeepTheirCharactersBesideTheJapanese) {
    struct Case {
        const char* what;
        std::string text;  // as the program builds it
        std::string shown;
    };
    const std::string found = host::sjis(" が見つかりません");
    const Case cases[] = {
        {"no path", host::sjis("ゲームデータが見つかりません！"), "ゲームデータが見つかりません！"},
        {"a name 932 lacks", path_for_message("C:\\Jeux\\Café-abîmé\\data.le7") + found,
         "C:\\Jeux\\Café-abîmé\\data.le7 が見つかりません"},
        {"Chinese and Greek", path_for_message("C:\\游戏\\Αθήνα\\data.le7") + found,
         "C:\\游戏\\Αθήνα\\data.le7 が見つかりません"},
        // 表 ends in 0x5C in Shift-JIS; as UTF-8 it is three bytes of its own.
        {"two paths", path_for_message("/a/表") + host::sjis("と") + path_for_message("/b/€"),
         "/a/表と/b/€"},
        // Span bytes inside a path cannot close the span early.
        {"span bytes in the path", path_for_message("/a\x0F\x0E/b") + found,
         "/a?" "?/b が見つかりません"},
        {"malformed UTF-8", path_for_message("/a\xFF\xE3\x81/b"), "/a\uFFFD\uFFFD\uFFFD/b"},
        {"unclosed span", std::string("\x0E/a/b"), "/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::message_to_utf8(c.text), c.shown) << c.what;
}

}  // namespace
