// The whole program's start-up on the scripted backend: each refusal (no archive, a second
// instance, an 8-bit display), the low-disk warning and paths of any length.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/status.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"
#include "host/instance_lock.h"
#include "program/entry.h"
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

// The number the low-disk warning shows, or -1 without the warning.
long low_disk_number(const std::vector<std::string>& dialogs) {
    const std::string kText = "[ now free space = ";
    for (const std::string& d : dialogs) {
        const std::size_t at = d.find(kText);
        if (at == std::string::npos || d.find("type=0x30") == std::string::npos) continue;
        const std::size_t digits = at + kText.size();
        const std::size_t end = d.find("MB ]", digits);
        if (end == std::string::npos || end == digits) return -2;  // the text, not the number
        return std::stol(d.substr(digits, end - digits));
    }
    return -1;
}

TEST(Startup, LowDiskSpaceWarnsBelowTenMebibytesAndGoesOn) {
    struct Case {
        unsigned long long bytes;
        long shown;  // the number in the warning, -1: none
    };
    const Case cases[] = {{0, 0},
                          {(1ull << 20) - 1, 0},
                          {9ull << 20, 9},
                          {(10ull << 20) - 1, 9},
                          {10ull << 20, -1},
                          {(10ull << 20) + 1, -1},
                          {11ull << 20, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        HeadlessFolder folder("disk");
        HeadlessResult r = folder.run("disk-free " + std::to_string(c.bytes) + "\nat 100 close");
        auto dialogs = r.lines_starting("dialog ");
        EXPECT_EQ(low_disk_number(dialogs), c.shown) << ::testing::PrintToString(dialogs);
        // Start-up goes on to the archive check either way.
        ASSERT_FALSE(dialogs.empty());
        EXPECT_NE(dialogs.back().find("ゲームデータが見つかりません"), std::string::npos);
    }
}

// Start-up leaves the settings word at 0x403, whose bit 0 has the title scene ask for music 0
// (allowed or not) and then wait 100 ms before the logo's sound.
TEST(Startup, SettingsWordHasTheTitleSceneAskForItsMusicFirst) {
    HeadlessFolder folder("settings");
    ASSERT_TRUE(folder.add_default_data());
    host::HeadlessBackend backend;
    backend.set_executable_path((folder.path() / "teskarn-bench").string());
    backend.set_lock_folder(folder.path().string());
    backend.add_event({3000, host::ScriptedEvent::Type::close});
    struct Note {
        std::string text;
        std::uint32_t clock;
    };
    std::vector<Note> notes;
    backend.on_note = [&](const std::string& what, const std::string& detail) {
        notes.push_back({what + " " + detail, backend.now_ms()});
    };
    host::set_backend(&backend);
    host::reset();
    reset_program_state();
    g_settings = SettingsRecord{};
    EXPECT_EQ(run_program(backend), 0);
    reset_program_state();
    host::reset();
    host::set_backend(nullptr);
    EXPECT_EQ(g_settings.word, 0x403u);
    EXPECT_EQ(g_settings.reserved[0], 0u);
    EXPECT_EQ(g_settings.reserved[1], 0u);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].text, "music 0");
    EXPECT_EQ(notes[1].text, "effect 22");
    const std::uint32_t waited = notes[1].clock - notes[0].clock;
    EXPECT_GE(waited, 100u);
    EXPECT_LE(waited, 110u);
}

// When several reasons to warn or refuse apply at once, the user sees the warnings of the checks
// that come first, then the one refusal whose check comes first, and nothing after it: second
// instance, low disk, Program Files, the archive, the display's depth.
TEST(Startup, TheFirstRefusalWinsAfterTheWarningsBeforeIt) {
    const std::string kRunning = "dialog already-running";
    const std::string kDisk = "[ now free space = 9MB ]";  // 9 MiB free below
    const std::string kProgramFiles = "Program Files内にインストールされている為";
    const std::string kNoData = "ゲームデータが見つかりません！";
    const std::string kDepth = "このゲームは、画面が256色モードでは動作しません。";
    struct Case {
        const char* name;
        bool running, low_disk, program_files, data, eight_bits;
        std::vector<std::string> dialogs;
    };
    const Case cases[] = {
        {"second instance, no archive", true, false, false, false, false, {kRunning}},
        {"second instance, low disk, 8 bits", true, true, false, true, true, {kRunning}},
        {"no archive, 8 bits", false, false, false, false, true, {kNoData}},
        {"low disk, no archive", false, true, false, false, false, {kDisk, kNoData}},
        {"low disk, 8 bits", false, true, false, true, true, {kDisk, kDepth}},
        {"all warnings, no archive, 8 bits",
         false,
         true,
         true,
         false,
         true,
         {kDisk, kProgramFiles, kNoData}},
        {"Program Files, no archive", false, false, true, false, true, {kProgramFiles, kNoData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessFolder folder("order");
        // Windows' program folder right below a drive's root; nothing can be put there, so
        // these cases have no archive.
        const std::filesystem::path program =
            c.program_files ? std::filesystem::path("/x/Program Files/Bench") : folder.path();
        if (c.data) {
            ASSERT_TRUE(folder.add_default_data());
        }
        host::InstanceLock first;
        if (c.running) {
            ASSERT_EQ(first.acquire(folder.path().string(), "eNDUNdznlqmJvP_27"),
                      host::InstanceLockResult::acquired);
        }
        std::string scenario = "exe " + (program / "teskarn-bench").string() + "\n";
        if (c.low_disk) scenario += "disk-free " + std::to_string(9ull << 20) + "\n";
        if (c.eight_bits) scenario += "screen 1024 768 23 8\n";
        HeadlessResult r = folder.run(scenario + "at 100 close");
        EXPECT_EQ(r.exit_code, 0);
        const std::vector<std::string> shown = r.lines_starting("dialog ");
        ASSERT_EQ(shown.size(), c.dialogs.size()) << ::testing::PrintToString(shown);
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NE(shown[i].find(c.dialogs[i]), std::string::npos) << shown[i];
        EXPECT_EQ(r.value("windows"), "0");
    }
}

// A window that is in the background, or minimised, when the title scene would start holds the
// scene back: the logo starts when the window is active again, and everything after it comes
// that much later (the start prompt here, at 3 s plus the logo's usual time).
TEST(Startup, InactiveWindowHoldsTheTitleSceneUntilItIsActive) {
    struct Case {
        const char* name;
        const char* away;
        const char* back;
        long delay;
    };
    const Case cases[] = {
        {"active from the start", "", "", 0},
        {"in the background", "at 0 focus-lost\n", "at 3000 focus-gained\n", 3000},
        {"minimised", "at 0 minimise\n", "at 3000 restore\n", 3000},
    };
    long usual = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessFolder folder("inactive");
        ASSERT_TRUE(folder.add_default_data());
        HeadlessResult r =
            folder.run(std::string("present-cost 5\n") + c.away + c.back + "at 9000 key escape");
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.lines_starting("note effect 22").size(), 1u) << "the logo's sound, once";
        const std::vector<std::string> prompts = r.lines_starting("message-clock ");
        ASSERT_EQ(prompts.size(), 1u);
        const long at = std::stol(prompts[0].substr(14));
        if (usual < 0) usual = at;
        EXPECT_GE(at - usual, c.delay);
        EXPECT_LE(at - usual, c.delay + 50);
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

// A program installed in a folder whose path is far longer than 260 bytes (Windows' short limit,
// which the wide calls pass in the "\\?\" form) reads its archive
// from, and writes its screenshot into, that folder and no other. The folder above it holds an
// empty data.le7 and would be found by a path cut short.
TEST(Startup, ProgramFolderOfAnyLengthIsKeptWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "this test's own folder calls (the C++ library's) reach no path past 260 "
                    "characters on Windows; the code-page tests start the program from one";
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
    while (long_folder.size() < kMaxPath + 4) long_folder += "/" + std::string(200, 'y');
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

// The longest archive path Linux opens is 4095 bytes. A program folder that makes it
// exactly that long runs; one byte longer, the program says it cannot find the archive,
// naming the whole path, although the folder above holds one.
TEST(Startup, DataPathOfTheLongestLengthTheSystemOpensIsRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows opens paths of 32,760 characters, longer than any path Wine can map "
                    "onto Linux's folders (4,095 bytes)";
#endif
    namespace fs = std::filesystem;
    struct Case {
        std::size_t data_path_length;
        bool runs;
    };
    for (const Case c : {Case{4095, true}, Case{4096, false}}) {
        SCOPED_TRACE(c.data_path_length);
        HeadlessFolder folder("limit");
        ASSERT_TRUE(folder.add_default_data());
        // Folders of at most 200 bytes a name, down to the length asked, "/" and "data.le7"
        // included.
        std::string deep = folder.path().string();
        const std::size_t folder_length = c.data_path_length - std::string("/data.le7").size();
        while (deep.size() < folder_length) {
            const std::size_t name = std::min<std::size_t>(200, folder_length - deep.size() - 1);
            if (name == 0) break;
            deep += "/" + std::string(name, 'd');
        }
        ASSERT_EQ(deep.size(), folder_length);
        fs::create_directories(deep);
        const std::string archive = deep + "/data.le7";
        ASSERT_EQ(archive.size(), c.data_path_length);
        if (c.runs) fs::copy_file(folder.path() / "data.le7", archive);

        HeadlessResult r =
            folder.run("exe " + deep + "/teskarn-bench\npresent-cost 5\nat 500 close");
        EXPECT_EQ(r.exit_code, 0);
        if (c.runs) {
            EXPECT_EQ(r.lines_starting("dialog "), std::vector<std::string>{});
            EXPECT_EQ(r.value("windows"), "1");
        } else {
            const auto dialogs = r.lines_starting("dialog ");
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_NE(dialogs[0].find("text=" + archive + " が見つかりません"), std::string::npos)
                << dialogs[0].substr(0, 200);
            EXPECT_EQ(r.value("windows"), "0");
        }
    }
}

}  // namespace
