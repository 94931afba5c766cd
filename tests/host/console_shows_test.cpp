// Whether a console shows the tools' text as it is: ASCII everywhere, the rest only where the
// console's character set holds it (the Windows consoles' code pages: tests/win32).
#include <gtest/gtest.h>

#include <string>

#include "host/console_text.h"
#include "support/scoped_env.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

TEST(ConsoleShows, UnicodeOnlyInUtf8AndAsciiEverywhere) {
    const struct {
        const char* codeset;
        const char* text;
        bool shows;
    } cases[] = {
        {"UTF-8", "測定スコア＝12345", true},
        {"utf8", "Café", true},
        {"UTF_8", "測定", true},
        {"ANSI_X3.4-1968", "測定スコア＝12345", false},
        {"ISO-8859-1", "Café", false},  // the bytes are UTF-8's: Latin-1 shows other letters
        {"EUC-JP", "測定", false},
        {"", "測定", false},
        {"ANSI_X3.4-1968", "Score 12345: 102.87 times", true},
        {"ISO-8859-1", "", true},
        {"UTF-16", "測定", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::codeset_shows(c.codeset, c.text), c.shows) << c.codeset << ": " << c.text;
}

#ifndef _WIN32
// A terminal of the test's own in place of standard output: the user's locale decides.
TEST(ConsoleShows, ATerminalShowsWhatItsLocaleHolds) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(screen, STDOUT_FILENO), STDOUT_FILENO);
    bool utf8 = false, plain = true, plain_ascii = false;
    {
        test_support::ScopedEnv env;
        env.set("LC_ALL", "C.UTF-8");
        utf8 = host::console_shows(host::OutputStream::out, "測定スコア");
        env.set("LC_ALL", "C");
        plain = host::console_shows(host::OutputStream::out, "測定スコア");
        plain_ascii = host::console_shows(host::OutputStream::out, "Score 12345");
    }
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(screen);
    close(terminal);
    EXPECT_TRUE(utf8);
    EXPECT_FALSE(plain);
    EXPECT_TRUE(plain_ascii);
    // Standard error of a test is a file or a pipe: it gets the bytes and shows them.
    if (!isatty(STDERR_FILENO)) {
        EXPECT_TRUE(host::console_shows(host::OutputStream::err, "測定スコア"));
    }
}
#endif

}  // namespace
