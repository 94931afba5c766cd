// What the tools print, read back from a real console: the text is the same whatever code page
// the console has, since it is written as UTF-16; where the page cannot show it, the scorer adds
// plain words; and a console made for the scorer alone stays open until a key.
#include "host/console_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/system_info.h"
#include "host/win32/windows_api.h"
#include "support/platform.h"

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

// Whether the console's code page holds the text: a page without the characters shows boxes.
TEST(ConsoleText, ShowsWhatTheCodePageHolds) {
    const std::string japanese = "測定スコア＝12345";
    const std::string french = "Café";
    const std::string plain = "Score 12345";
    const struct {
        UINT code_page;
        bool japanese, french;
    } cases[] = {
        {932, true, false},
        {850, false, true},
        {1252, false, true},
        {65001, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "no console: " << GetLastError();
        ASSERT_TRUE(SetConsoleOutputCP(c.code_page));
        EXPECT_EQ(host::console_shows(host::OutputStream::out, japanese), c.japanese);
        EXPECT_EQ(host::console_shows(host::OutputStream::out, french), c.french);
        EXPECT_TRUE(host::console_shows(host::OutputStream::out, plain));
        FreeConsole();
    }
    // Output to a file gets UTF-8's bytes, which show whatever the console's page.
    const std::filesystem::path folder = test_support::make_temp_folder("teskarn-console");
    const HANDLE file = CreateFileW((folder / "out.txt").wstring().c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    EXPECT_TRUE(host::console_shows(host::OutputStream::out, japanese));
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(file);
}

// Everything the console `screen` holds, its lines joined with a line break each.
std::wstring console_text(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return L"(no console)";
    const SHORT width = info.dwSize.X;
    std::wstring text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(static_cast<std::size_t>(width), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(width), COORD{0, y},
                                    &read);
        line.resize(line.find_last_not_of(L' ') + 1);
        text += line + L"\n";
    }
    return text;
}

std::wstring console_text() {
    return console_text(GetStdHandle(STD_OUTPUT_HANDLE));
}

// A real pass of the scorer in a console of the test's own: in a page without Japanese (a
// French system's 850) the score comes in English too; in Japanese's own page it does not.
TEST(ConsoleText, TheScorerGivesTheScoreInWordsTheConsoleShows) {
    const std::filesystem::path home = test_support::make_temp_folder("teskarn-console-score");
    // The build's data.le7 lies beside the test, in the folder Windows knows it by.
    const std::string exe = host::executable_path();
    const std::string data = exe.substr(0, exe.find_last_of('\\') + 1) + "data.le7";
    for (const UINT code_page : {850u, 932u}) {
        SCOPED_TRACE(code_page);
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << "no console: " << GetLastError();
        ASSERT_TRUE(SetConsoleOutputCP(code_page));
        test_support::Child scorer;
        ASSERT_TRUE(scorer.start(test_support::built_program("teskarn-score"),
                                 {"--pass-ms", "200", "--no-history", "--data", data}, {}, {},
                                 {{"LOCALAPPDATA", (home / "local").string()},
                                  {"APPDATA", (home / "roaming").string()}}));
        EXPECT_EQ(scorer.wait(), 0);
        const std::wstring text = console_text();
        FreeConsole();
        EXPECT_NE(text.find(L"\u6E2C\u5B9A\u30B9\u30B3\u30A2"), std::wstring::npos);  // 測定スコア
        const bool english = text.find(L"Score ") != std::wstring::npos &&
                             text.find(L"times the required specification") != std::wstring::npos;
        EXPECT_EQ(english, code_page == 850);
        // Sharing the test's console, the scorer did not wait for a key.
        EXPECT_EQ(text.find(L"Press a key"), std::wstring::npos);
    }
}

// Starts the scorer as Explorer does, in a console of its own, and reads that console once the
// scorer has gone quiet for a while (a process waiting for a key uses no processor time). The
// test attaches only then: a console the test shares is not the scorer's alone, and the scorer
// would not ask. True when the question is there; the scorer is left running either way.
bool scorer_asks_in_its_own_console(PROCESS_INFORMATION& pi, std::wstring& text) {
    std::wstring command =
        L"\"" + std::filesystem::path(test_support::built_program("teskarn-score")).wstring() +
        L"\" --version";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    FreeConsole();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    constexpr int kQuietSeconds = 3;
    auto processor_time = [&] {
        FILETIME created, ended, kernel, user;
        GetProcessTimes(pi.hProcess, &created, &ended, &kernel, &user);
        return (static_cast<std::uint64_t>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
               (static_cast<std::uint64_t>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
    };
    std::uint64_t used = processor_time();
    int quiet = 0;
    // A bounded wait: the scorer starts slowly on a loaded machine.
    for (int second = 0; second < 120; ++second) {
        if (WaitForSingleObject(pi.hProcess, 1000) != WAIT_TIMEOUT) return false;  // it ended
        const std::uint64_t now = processor_time();
        quiet = now == used ? quiet + 1 : 0;
        used = now;
        if (quiet < kQuietSeconds || !AttachConsole(pi.dwProcessId)) continue;
        const HANDLE screen =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        text = console_text(screen);
        CloseHandle(screen);
        if (text.find(L"Press a key to close this window.") != std::wstring::npos) return true;
        FreeConsole();
    }
    return false;
}

// Started as Explorer starts it, in a console of its own, the scorer asks for a key and stays
// until it comes; the console would otherwise close over its last words.
TEST(ConsoleText, AConsoleOfItsOwnStaysUntilAKey) {
    PROCESS_INFORMATION pi{};
    std::wstring text;
    bool asked = false;
    // A scorer still starting can look quiet while the system makes its console: attached to
    // then, it rightly does not ask. Tried again, up to three times in all; one that never asks
    // fails every time.
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        asked = scorer_asks_in_its_own_console(pi, text);
        if (!asked && pi.hProcess != nullptr) {
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            pi = PROCESS_INFORMATION{};
        }
    }
    ASSERT_TRUE(asked) << "the console showed: " << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L"teskarn-score "), std::wstring::npos);
    // Asked, and still there.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key[2]{};
    for (int i = 0; i < 2; ++i) {
        key[i].EventType = KEY_EVENT;
        key[i].Event.KeyEvent.bKeyDown = i == 0;
        key[i].Event.KeyEvent.wRepeatCount = 1;
        key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
        key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
    }
    DWORD written = 0;
    EXPECT_TRUE(WriteConsoleInputW(input, key, 2, &written));
    CloseHandle(input);
    FreeConsole();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    EXPECT_EQ(status, 0u);
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
}

}  // namespace
