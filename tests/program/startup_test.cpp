// The whole program's start-up on the scripted backend: each refusal (no archive, a second
// instance, an 8-bit display), the low-disk warning and paths of any length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/instance_lock.h"
#include "support/headless_run.h"

namespace {

TEST(Startup, MissingArchiveRefusesBeforeAnyWindow) {
    HeadlessFolder folder("no-data");
    HeadlessResult r = folder.run("at 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("text="
                              "ゲームデータが見つかりません！\\nこのゲームの元があるフォルダへコピ"
                              "ーしてから、実行してください"),
              std::string::npos)
        << dialogs[0];
    EXPECT_NE(dialogs[0].find("caption=テスカーン～ミラノス Rezuzi～公式ベンチマークテスト"),
              std::string::npos);
    EXPECT_EQ(r.value("windows"), "0");
}

TEST(Startup, SecondInstanceShowsDialogAndLeavesTheFirstAlone) {
    HeadlessFolder folder("second");
    ASSERT_TRUE(folder.add_default_data());
    host::InstanceLock first;
    ASSERT_EQ(first.acquire(folder.path().string(), "eNDUNdznlqmJvP_27"),
              host::InstanceLockResult::acquired);
    HeadlessResult r = folder.run("at 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog already-running");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(
        dialogs[0].find(
            "caption=TESKARN "
            "text=\\r\\n\\r\\nゲームを2つ起動する事はできません！\\r\\n\\r\\n起動処理を中断します"),
        std::string::npos)
        << dialogs[0];
    EXPECT_EQ(r.value("windows"), "0");
    // The first instance still holds its lock.
    host::InstanceLock third;
    EXPECT_EQ(third.acquire(folder.path().string(), "eNDUNdznlqmJvP_27"),
              host::InstanceLockResult::already_running);
}

TEST(Startup, EightBitDisplayIsRefused) {
    HeadlessFolder folder("depth");
    ASSERT_TRUE(folder.add_default_data());
    HeadlessResult r = folder.run("screen 1024 768 23 8\nat 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("text=このゲームは、画面が256色モードでは動作しません。"),
              std::string::npos)
        << dialogs[0];
    EXPECT_EQ(r.value("windows"), "0");
}

TEST(Startup, LowDiskSpaceWarnsBelowTenMebibytesAndGoesOn) {
    struct Case {
        unsigned long long bytes;
        bool warns;
    };
    const Case cases[] = {{9ull << 20, true}, {(10ull << 20) - 1, true}, {10ull << 20, false}};
    for (const Case& c : cases) {
        HeadlessFolder folder("disk");
        HeadlessResult r = folder.run("disk-free " + std::to_string(c.bytes) + "\nat 100 close");
        auto dialogs = r.lines_starting("dialog ");
        bool warned = !dialogs.empty() &&
                      dialogs[0].find("[ now free space = 9MB ]") != std::string::npos &&
                      dialogs[0].find("type=0x30") != std::string::npos;
        EXPECT_EQ(warned, c.warns) << c.bytes;
        // Start-up goes on to the archive check either way.
        ASSERT_FALSE(dialogs.empty());
        EXPECT_NE(dialogs.back().find("ゲームデータが見つかりません"), std::string::npos);
    }
}

TEST(Startup, CleanStartAndCloseExitsZero) {
    HeadlessFolder folder("clean");
    ASSERT_TRUE(folder.add_default_data());
    HeadlessResult r = folder.run("present-cost 5\nat 500 close");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.lines_starting("dialog ").empty());
    EXPECT_EQ(r.value("windows"), "1");
    EXPECT_EQ(r.value("exit"), "0");
    EXPECT_TRUE(r.lines_starting("timeout").empty());
}

// A program installed in a folder whose path is far longer than 260 bytes reads its archive
// from, and writes its screenshot into, that folder and no other. The folder above it holds an
// empty data.le7 and would be found by a path cut short.
TEST(Startup, ProgramFolderOfAnyLengthIsKeptWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows' ANSI file calls reach no path longer than 260 bytes: a program "
                    "cannot be started from such a folder there";
#endif
    namespace fs = std::filesystem;
    HeadlessFolder folder("long");
    const fs::path deep = folder.path() / std::string(250, 'a') / std::string(120, 'b');
    fs::create_directories(deep);
    ASSERT_TRUE(folder.add_default_data());
    fs::rename(folder.path() / "data.le7", deep / "data.le7");
    std::ofstream(folder.path() / "data.le7").close();
    ASSERT_GT((deep / "teskarn-bench").string().size(), 300u);

    HeadlessResult r = folder.run("exe " + (deep / "teskarn-bench").string() +
                                  "\npresent-cost 5\nat 5000 key f8\nat 6000 key escape");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.lines_starting("dialog "), std::vector<std::string>{});
    EXPECT_EQ(r.value("windows"), "1");
    EXPECT_EQ(r.lines_starting("file "),
              std::vector<std::string>{"file " + (deep / "scr_shot.bmp").string()});
    EXPECT_TRUE(fs::exists(deep / "scr_shot.bmp"));
    EXPECT_FALSE(fs::exists(folder.path() / "scr_shot.bmp"));
    for (fs::path p = deep.parent_path(); p != folder.path(); p = p.parent_path())
        EXPECT_FALSE(fs::exists(p / "scr_shot.bmp")) << p;
}

// A folder too long for any path of the system to name a file in it: the message names the
// whole archive path, and nothing is read from an ancestor folder (which holds the archive).
TEST(Startup, DataPathTooLongToOpenIsNamedInTheMessage) {
    HeadlessFolder folder("too-long");
    ASSERT_TRUE(folder.add_default_data());
    std::string long_folder = folder.path().string() + "/" + std::string(250, 'x');
    while (long_folder.size() < 4100) long_folder += "/" + std::string(200, 'y');
    long_folder += "/";
    HeadlessResult r = folder.run("exe " + long_folder + "teskarn-bench\nat 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("text=" + long_folder +
                              "data.le7 が見つかりません\\n又はバージョンが違います\\n強制的に終"
                              "了します。"),
              std::string::npos)
        << dialogs[0].substr(0, 200);
    EXPECT_NE(dialogs[0].find("type=0x10"), std::string::npos) << "error icon";
    EXPECT_EQ(r.value("windows"), "0");
}

}  // namespace
