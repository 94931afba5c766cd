// Many measurement passes in one run on the virtual clock: memory must stop growing after the
// first passes, every pass must count the same frames, and the play time must match the time
// that passed. TESKARN_SOAK_PASSES sets the number of passes (make soak runs 1000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <regex>
#include <string>

#include "app/status.h"
#include "data/save_data.h"
#include "data/save_writer.h"
#include "reliability/reliability_run.h"

namespace {

constexpr std::uint32_t kSavedPlayTime = 3600;

// The play-time box shows nothing while the play time is 0: start from a save file that
// already holds an hour, in the slot the default settings select.
bool add_save_file(const ReliabilityFolder& folder, std::uint32_t seconds) {
    g_settings.word = kDefaultSettingsWord;
    std::string name = "save_tk" + std::to_string(save_slot_number()) + ".dat";
    return write_save_file((folder.program() / name).c_str(), make_save_file(kGameDataKindB, seconds, 7)) == 0;
}

int soak_passes() {
    const char* v = std::getenv("TESKARN_SOAK_PASSES");
    int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 20;
}

// A user answering each prompt after `delay` ms: Enter everywhere (start, score box, again:
// YES), and at the again prompt after the last pass Ctrl+T for the play time, then Escape (NO).
std::string soak_scenario(int passes) {
    const int last = 2 * passes + 1;  // the message windows: start, then score and again per pass
    const std::string n = std::to_string(last);
    return "present-cost 50\nrecords off\nmemory-log\nlimit 4000000000\n"
           "on-message 1-" + std::to_string(last - 1) + " 700 key enter\n"
           "on-message " + n + " 300 key-down ctrl\n"
           "on-message " + n + " 320 key-down t\n"
           "on-message " + n + " 600 key-up t\n"
           "on-message " + n + " 620 key-up ctrl\n"
           "on-message " + n + " 1000 key escape\n";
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
    ASSERT_TRUE(add_save_file(folder, kSavedPlayTime));
    ProgramRun r = folder.run(soak_scenario(passes));
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(r.sanitizer_report()) << r.errors;
    EXPECT_TRUE(r.lines_starting("timeout").empty());

    // At 50 ms a frame every 6000 ms pass counts exactly 120 frames, the first as the last.
    auto scores = r.lines_starting("note score ");
    ASSERT_EQ(scores.size(), static_cast<std::size_t>(passes));
    for (std::size_t i = 0; i < scores.size(); ++i) ASSERT_EQ(scores[i], "note score 120") << "pass " << i + 1;

    // The play-time box after the last pass shows the saved hour and the virtual time since
    // start-up.
    auto dialogs = r.lines_starting("dialog box");
    ASSERT_EQ(dialogs.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dialogs[0], m, std::regex("プレイ時間 ＝ (\\d+)時間(\\d\\d)分(\\d\\d)秒")))
        << dialogs[0];
    long shown = std::stol(m[1]) * 3600 + std::stol(m[2]) * 60 + std::stol(m[3]);
    long elapsed = std::stol(r.value("dialog-clock")) / 1000;
    EXPECT_LE(std::labs(shown - static_cast<long>(kSavedPlayTime) - elapsed), 1) << dialogs[0] << " at " << r.value("dialog-clock") << " ms";
    EXPECT_GE(elapsed, passes * 6L);

    long early_peak = peak_after_pass(r, early);
    long final_peak = peak_after_pass(r, passes);
    ASSERT_GT(early_peak, 0);
    ASSERT_GT(final_peak, 0);
    std::cout << "soak: " << passes << " passes, " << elapsed << " s virtual; peak memory after pass " << early
              << ": " << early_peak << " kB, after pass " << passes << ": " << final_peak << " kB, at exit "
              << r.value("peak-memory-kb") << " kB\n";
    // The sanitizer's allocator holds freed blocks back for a while, so its peak keeps rising.
    if (RELIABILITY_ASAN) GTEST_SKIP() << "peak memory is compared in the normal build";
    EXPECT_LE(final_peak - early_peak, 8) << "kB grown between pass " << early << " and pass " << passes;
}

}  // namespace
