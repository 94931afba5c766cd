// The whole program through many measurement passes in one run on the virtual clock: memory
// must stop growing after the first passes, every pass must count the same frames, and the play
// time must match the time that passed. TESKARN_SOAK_PASSES sets the number of passes (make soak
// runs 1000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <regex>
#include <string>

#include "reliability/reliability_run.h"

namespace {

constexpr std::uint32_t kSavedPlayTime = 3600;

int soak_passes() {
    const char* v = std::getenv("TESKARN_SOAK_PASSES");
    int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 20;
}

// A user answering each prompt 700 ms after it shows: Enter everywhere (start, score box,
// again: YES), and at the again prompt after the last pass Ctrl+T for the play time, then
// Escape (NO). The message windows are the start prompt, then a score box and an again prompt
// per pass.
std::string soak_scenario(int passes) {
    const std::string last = std::to_string(2 * passes + 1);
    std::string s = "present-cost 50\nrecords off\nmemory-log\nlimit 4000000000\n";
    s += "on-message 1-" + std::to_string(2 * passes) + " 700 key enter\n";
    for (const char* step : {"300 key-down ctrl", "320 key-down t", "600 key-up t",
                             "620 key-up ctrl", "1000 key escape"}) {
        s += "on-message " + last + " " + step + "\n";
    }
    return s;
}

long peak_after_pass(const ProgramRun& r, int pass) {
    for (const auto& l : r.lines_starting("memory pass=" + std::to_string(pass) + " ")) {
        return std::atol(l.c_str() + l.find("peak-kb=") + 8);
    }
    return -1;
}

TEST(Soak, ManyPassesKeepMemoryScoresAndPlayTime) {
    const int passes = soak_passes();
    const int early = passes >= 100 ? 10 : 5;
    ReliabilityFolder folder("soak");
    ASSERT_TRUE(folder.add_default_data());
    // The play-time box shows nothing while the play time is 0: start from a saved hour.
    ASSERT_TRUE(folder.add_save_file(kSavedPlayTime));
    ProgramRun r = folder.run(soak_scenario(passes));
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(r.sanitizer_report()) << r.errors;
    EXPECT_TRUE(r.lines_starting("timeout").empty());

    // At 50 ms a frame every 6000 ms pass counts exactly 120 frames, the first as the last.
    auto scores = r.lines_starting("note score ");
    ASSERT_EQ(scores.size(), static_cast<std::size_t>(passes));
    for (std::size_t i = 0; i < scores.size(); ++i)
        ASSERT_EQ(scores[i], "note score 120") << "pass " << i + 1;

    // The play-time box after the last pass shows the saved hour and the virtual time since
    // start-up.
    auto dialogs = r.lines_starting("dialog box");
    ASSERT_EQ(dialogs.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dialogs[0], m,
                                  std::regex("プレイ時間 ＝ (\\d+)時間(\\d\\d)分(\\d\\d)秒")))
        << dialogs[0];
    long shown = std::stol(m[1]) * 3600 + std::stol(m[2]) * 60 + std::stol(m[3]);
    long elapsed = std::stol(r.value("dialog-clock")) / 1000;
    EXPECT_LE(std::labs(shown - static_cast<long>(kSavedPlayTime) - elapsed), 1)
        << dialogs[0] << " at " << r.value("dialog-clock") << " ms";
    EXPECT_GE(elapsed, passes * 6L);

    long early_peak = peak_after_pass(r, early);
    long final_peak = peak_after_pass(r, passes);
    ASSERT_GT(early_peak, 0);
    ASSERT_GT(final_peak, 0);
    std::cout << "soak: " << passes << " passes, " << elapsed
              << " s virtual; peak memory after pass " << early << ": " << early_peak
              << " kB, after pass " << passes << ": " << final_peak << " kB, at exit "
              << r.value("peak-memory-kb") << " kB\n";
    // Two pages at most. The sanitizer's allocator holds freed blocks back for a while, so its
    // peak keeps rising: the sizes are compared in the normal build only.
    if (!RELIABILITY_ASAN) {
        EXPECT_LE(final_peak - early_peak, 8)
            << "kB grown between pass " << early << " and pass " << passes;
    }
}

}  // namespace
