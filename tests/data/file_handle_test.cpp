// Files as the program opens them (modes, a file another program holds) and the program folder
// cut from the program's own path on each platform's rule.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/status.h"
#include "data/file_handle.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "host/system_info.h"
#include "host/user_folders.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::set_backend(&backend);
        dir = test_support::make_temp_folder("teskarn-files");
    }
    void TearDown() override {
        fs::remove_all(dir);
        host::set_backend(nullptr);
    }
    std::string path(const char* name) { return (dir / name).string(); }
    void write(const char* name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    host::HeadlessBackend backend;
    fs::path dir;
};

TEST_F(FileTest, ReadModeOpensExistingFilesOnly) {
    write("a.bin", "hello");
    FileHandle f;
    ASSERT_EQ(f.open(path("a.bin").c_str(), FileHandle::kModeRead), 0);
    EXPECT_EQ(f.size(), 5u);
    char buf[8] = {};
    EXPECT_NE(f.read(8, buf), 0);  // a short read at the end still succeeds
    EXPECT_EQ(f.transferred(), 5u);
    EXPECT_EQ(std::string(buf), "hello");
    f.close();
    f.close();  // twice is harmless
    std::uint32_t before = backend.now_ms();
    EXPECT_EQ(f.open(path("missing").c_str(), FileHandle::kModeRead), -1);
    EXPECT_EQ(backend.now_ms(), before) << "a missing file fails at once";
}

TEST_F(FileTest, UnknownModesTouchNothing) {
    for (int mode : {0, 1, 3, 7}) {
        FileHandle f;
        EXPECT_EQ(f.open(path("new.bin").c_str(), mode), -1) << mode;
        EXPECT_EQ(f.status(), -1);
        EXPECT_FALSE(fs::exists(path("new.bin"))) << mode;
    }
}

TEST_F(FileTest, WriteModeTruncatesOrCreates) {
    write("old.bin", "0123456789");
    FileHandle f;
    ASSERT_EQ(f.open(path("old.bin").c_str(), FileHandle::kModeWrite), 0);
    EXPECT_EQ(fs::file_size(path("old.bin")), 0u) << "emptied before the first write";
    EXPECT_NE(f.write(3, "abc"), 0);
    f.close();
    EXPECT_EQ(fs::file_size(path("old.bin")), 3u);
    FileHandle g;
    ASSERT_EQ(g.open(path("fresh.bin").c_str(), FileHandle::kModeWrite), 0);
    g.close();
    EXPECT_TRUE(fs::exists(path("fresh.bin")));
}

TEST_F(FileTest, FileHeldExclusivelyIsRetriedForOneSecondThenRefused) {
    write("locked.bin", "x");
    test_support::ExclusiveHold holder;
    ASSERT_TRUE(holder.hold(path("locked.bin")));
    backend.set_clock(1000);
    FileHandle f;
    EXPECT_EQ(f.open(path("locked.bin").c_str(), FileHandle::kModeRead), -1);
    EXPECT_EQ(backend.now_ms(), 2000u) << "ten attempts, each followed by 100 ms";
    EXPECT_EQ(file_exists(path("locked.bin").c_str()), 0);
    holder.release();
    EXPECT_EQ(file_exists(path("locked.bin").c_str()), 1);
}

TEST(ProgramFolder, Utf8PathsAreCutAtTheLastSlash) {
    // UTF-8 "ダウンロード/" ends in 0x89, which the Shift-JIS rule would take for a lead byte.
    set_program_folder(
        "/home/u/\xE3\x83\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89/bench/"
        "teskarn-bench");
    EXPECT_STREQ(
        program_folder(),
        "/home/u/\xE3\x83\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89/bench/");
    EXPECT_STREQ(make_data_path("scr_shot.bmp"),
                 "/home/u/\xE3\x83\x80\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89/"
                 "bench/scr_shot.bmp");
}

// On Windows the separators are '\\' and '/'; on Linux a backslash is a letter of a name.
TEST(ProgramFolder, PathsAreCutAtTheSystemsOwnSeparators) {
    if (host::kPathSeparator != '\\') {
        set_program_folder("/home/u/a\\b/c\\d");
        EXPECT_STREQ(program_folder(), "/home/u/a\\b/");
        return;
    }
    set_program_folder("C:\\d\\x\\y.exe");
    EXPECT_STREQ(program_folder(), "C:\\d\\x\\");
    // 表 is 0x95 0x5C in Shift-JIS; in UTF-8, as paths are held, no byte of it is a separator.
    set_program_folder("C:\\d\\表\\b.exe");
    EXPECT_STREQ(program_folder(), "C:\\d\\表\\");
    set_program_folder("C:/games/bench/teskarn-bench.exe");
    EXPECT_STREQ(make_data_path("data.le7"), "C:/games/bench/data.le7");
}

}  // namespace
