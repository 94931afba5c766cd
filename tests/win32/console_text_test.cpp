// What the tools print, read back from a real console: the text is the same whatever code page
// the console has, since it is written as UTF-16.
#include "host/console_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/win32/windows_api.h"

namespace {

// The first `count` characters of the console's first line.
std::wstring first_line(std::size_t count) {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!ReadConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(count), COORD{0, 0},
                                     &read))
        return L"(unreadable)";
    text.resize(read);
    return text;
}

TEST(ConsoleText, AConsoleShowsTheTextWhateverItsCodePage) {
    // A score line in Japanese and a path in Western European letters: neither code page holds
    // both, and UTF-8 bytes taken in either would be other characters.
    const std::string utf8 = "スコア 1234 C:\\Jeux\\Café\\data.le7";
    const std::wstring expected = L"\u30B9\u30B3\u30A2 1234 C:\\Jeux\\Caf\u00E9\\data.le7";
    for (const UINT code_page : {932u, 850u}) {
        SCOPED_TRACE(code_page);
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "no console: " << GetLastError();
        ASSERT_TRUE(SetConsoleOutputCP(code_page));
        host::write_text(host::OutputStream::out, utf8);
        EXPECT_EQ(first_line(expected.size()), expected);
        FreeConsole();
    }
}

}  // namespace
