#include <gtest/gtest.h>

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

}  // namespace
