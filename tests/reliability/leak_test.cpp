// A whole run, start to exit: logo, wipe, two measurement passes, NO. In the AddressSanitizer
// build (make test-asan) LeakSanitizer checks the run at exit; tests/e2e/memcheck.sh runs the
// same under valgrind in the normal build.
#include <gtest/gtest.h>

#include <string>

#include "reliability/reliability_run.h"

namespace {

// Enter at the start prompt, the first score box and the again prompt; Escape (NO) at the
// second again prompt.
const char* const kTwoPasses =
    "present-cost 50\non-message 1-4 700 key enter\non-message 5 700 key escape";

// No suppressions: the system libraries' caches (fontconfig, FreeType) are still reachable at
// exit, which LeakSanitizer does not report.
std::map<std::string, std::string> leak_check_env() {
    return {{"ASAN_OPTIONS", "detect_leaks=1"}};
}

TEST(Leaks, WholeRunWithTwoPassesEndsCleanAndLeakFree) {
    ReliabilityFolder folder("leaks");
    ASSERT_TRUE(folder.add_default_data());
    ProgramRun r = folder.run(kTwoPasses, "run", leak_check_env());
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(r.sanitizer_report()) << r.errors;
    EXPECT_EQ(r.lines_starting("note score "),
              (std::vector<std::string>{"note score 120", "note score 120"}));
    auto effects = r.lines_starting("note effect ");
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0], "note effect 22");  // the logo
    EXPECT_EQ(effects[1], "note effect 9");   // the wipe
    EXPECT_TRUE(r.lines_starting("timeout").empty());
}

TEST(Leaks, LeakCheckOfARunIsLive) {
    if (!RELIABILITY_ASAN)
        GTEST_SKIP() << "LeakSanitizer runs in the AddressSanitizer build (make test-asan)";
    ReliabilityFolder folder("leak-live");
    ASSERT_TRUE(folder.add_default_data());
    ProgramRun r = folder.run("leak 4099\npresent-cost 50\nat 100 close", "run", leak_check_env());
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.errors.find("LeakSanitizer"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("4099 byte"), std::string::npos) << r.errors;
}

}  // namespace
