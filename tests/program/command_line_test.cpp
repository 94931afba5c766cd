// The benchmark's command line: --help and --version are answered, the first one given wins, and
// every other argument (including near misses) is ignored so the program starts as before.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/command_line.h"

namespace {

struct Case {
    std::vector<const char*> args;  // after the program name
    StandardOption expected;
};

TEST(CommandLine, AnswersHelpAndVersionAndIgnoresTheRest) {
    const Case cases[] = {
        {{}, StandardOption::none},
        {{"--help"}, StandardOption::help},
        {{"--version"}, StandardOption::version},
        {{"somefile", "--version"}, StandardOption::version},
        {{"--version", "--help"}, StandardOption::version},
        {{"--help", "--version"}, StandardOption::help},
        {{"-h"}, StandardOption::none},
        {{"--help=yes"}, StandardOption::none},
        {{"--HELP"}, StandardOption::none},
        {{"--versions"}, StandardOption::none},
        {{"-"}, StandardOption::none},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"teskarn-bench"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(standard_option(static_cast<int>(argv.size()), argv.data()), c.expected) << shown;
    }
}

// The usage is the manual page in short: both name the same options and the same files.
TEST(CommandLine, UsageAndManualPageAgree) {
    std::ifstream in(TESKARN_SOURCE_DIR "/packaging/man/teskarn-bench.1");
    ASSERT_TRUE(in) << "packaging/man/teskarn-bench.1";
    std::stringstream page;
    page << in.rdbuf();
    const std::string man = page.str();
    const std::string usage = bench_usage();
    EXPECT_EQ(usage.rfind("Usage: teskarn-bench", 0), 0u);
    for (const char* word : {"--help", "--version", "data.le7", "scr_shot.bmp", "6000 ms", "120"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word << " missing from the usage";
        // groff writes a minus as \-.
        std::string in_man = word;
        if (in_man.rfind("--", 0) == 0) in_man = "\\-\\-" + in_man.substr(2);
        EXPECT_NE(man.find(in_man), std::string::npos) << word << " missing from the man page";
    }
}

}  // namespace
