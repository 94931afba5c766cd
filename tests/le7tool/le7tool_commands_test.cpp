// le7tool's commands as its own --help lists them: each answers --help, and the manual page
// documents exactly these commands with the same arguments and the same one-line summary.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/platform.h"

namespace {

struct Synopsis {
    std::string args;
    std::string summary;
    bool operator==(const Synopsis&) const = default;
};
using Commands = std::map<std::string, Synopsis>;

std::ostream& operator<<(std::ostream& out, const Synopsis& s) {
    return out << "[" << s.args << "] " << s.summary;
}

test_support::ProgramOutput run_le7tool(const std::string& args) {
    return test_support::run_captured(test_support::built_program("le7tool"),
                                      test_support::split_words(args));
}

// "  le7tool NAME ARGS   SUMMARY": the arguments end where a run of two spaces begins.
Commands commands_of_help(const std::string& help) {
    const std::string prefix = "  le7tool ";
    Commands commands;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        line.erase(0, prefix.size());
        const std::size_t name_end = line.find(' ');
        const std::size_t gap = line.find("  ");
        if (name_end == std::string::npos || gap == std::string::npos) {
            ADD_FAILURE() << "a --help line without arguments and summary: " << line;
            continue;
        }
        const std::size_t summary = line.find_first_not_of(' ', gap);
        commands[line.substr(0, name_end)] = {
            name_end < gap ? line.substr(name_end + 1, gap - name_end - 1) : "",
            line.substr(summary)};
    }
    return commands;
}

// groff's minus, "\-", as the character it prints.
std::string unescaped(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

// Each command is a tagged paragraph: `.BI NAME " ARGS"`, then its summary on the next line.
Commands commands_of_man_page(std::istream& page) {
    Commands commands;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".BI ", 0) != 0) continue;
        const std::size_t open = line.find(" \"");
        const std::size_t close = line.rfind('"');
        std::string summary;
        std::getline(page, summary);
        if (open == std::string::npos || close <= open + 2) {
            ADD_FAILURE() << "a command of the man page without its arguments: " << line;
            continue;
        }
        commands[unescaped(line.substr(4, open - 4))] = {
            unescaped(line.substr(open + 3, close - open - 3)), unescaped(summary)};
    }
    return commands;
}

TEST(Le7ToolCommands, EveryCommandOfHelpAnswersHelpAndIsInTheManPage) {
    const test_support::ProgramOutput help = run_le7tool("--help");
    ASSERT_EQ(help.status, 0) << help.err;
    const Commands listed = commands_of_help(help.out);
    ASSERT_FALSE(listed.empty()) << help.out;
    for (const auto& [name, synopsis] : listed) {
        const test_support::ProgramOutput own = run_le7tool(name + " --help");
        EXPECT_EQ(own.status, 0) << name << ": " << own.err;
        EXPECT_NE(own.out.find("usage: le7tool " + name), std::string::npos) << own.out;
    }

    std::ifstream page(TESKARN_SOURCE_DIR "/packaging/man/le7tool.1");
    ASSERT_TRUE(page) << "packaging/man/le7tool.1";
    EXPECT_EQ(commands_of_man_page(page), listed);
}

}  // namespace
