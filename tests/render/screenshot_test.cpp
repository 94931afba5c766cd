// The F8 screenshot as a 24-bit BMP: its layout and channel widening, overwriting, and failed
// writes that report failure and leave no partial file.
#include "render/screenshot.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "host/headless/headless_backend.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

// 800 pixels of 3 bytes is 2400, already a multiple of four, so the rows have no padding.
constexpr std::size_t kRowSize = 2400;
// 54 header bytes (a 14-byte file header and the 40-byte info header checked below) precede 600
// rows.
constexpr std::size_t kFileSize = 54 + kRowSize * 600;

// A file that cannot be opened reads as an empty vector.
std::vector<std::uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_support::make_temp_folder("teskarn-shot");
        path_ = (dir_ / "scr_shot.bmp").string();
        host::set_backend(&backend_);
        // create_back_buffer returns the byte count on success.
        ASSERT_EQ(create_back_buffer(bb_), static_cast<int>(kBackBufferBytes));
    }
    void TearDown() override {
        free_back_buffer(bb_);
        host::set_backend(nullptr);
        // Owner permissions are restored first because one test makes the folder read-only, which
        // would block the removal.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    // The back buffer is 800 pixels wide with rows packed one after another.
    std::uint16_t& pixel(int x, int y) { return bb_.pixels[y * 800 + x]; }
    // Only the file itself is in the folder: no temporary left behind.
    bool folder_holds_only_the_shot() const {
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename() != "scr_shot.bmp") return false;
        }
        return true;
    }

    fs::path dir_;
    std::string path_;
    host::HeadlessBackend backend_;
    BackBuffer bb_;
};

TEST(ExpandChannel, WidensTheEightBitScale) {
    const std::pair<std::uint32_t, std::uint8_t> cases[] = {
        {0, 0}, {8, 10}, {128, 130}, {240, 242}, {248, 255}};
    // Channels already widened to eight bits map as listed: 0 stays 0 and 248, the largest,
    // reaches 255.
    for (const auto& [in, out] : cases) EXPECT_EQ(expand_channel(in), out) << in;
}

TEST_F(ScreenshotTest, WritesABottomUp24BitFile) {
    pixel(0, 0) = 0x0421;
    pixel(799, 0) = 0x7FFF;
    pixel(0, 599) = 0x7C00;
    pixel(1, 599) = 0x03E0;
    ASSERT_EQ(save_screenshot(bb_, path_.c_str()), 0);
    const auto file = read_all(path_);
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(read_u32le(&file[2]), kFileSize);
    EXPECT_EQ(read_u32le(&file[10]), 54u);
    EXPECT_EQ(read_u32le(&file[14]), 40u);
    EXPECT_EQ(read_u32le(&file[18]), 800u);
    EXPECT_EQ(read_u32le(&file[22]), 600u);
    EXPECT_EQ(read_u16le(&file[26]), 1);
    EXPECT_EQ(read_u16le(&file[28]), 24);
    EXPECT_EQ(read_u32le(&file[30]), 0u);
    EXPECT_EQ(read_u32le(&file[34]), kRowSize * 600);
    // Rows are stored bottom up, so picture row 0 is the last row in the file, at 54 + 599 * 2400.
    const std::size_t top_left = 54 + 599 * kRowSize;
    EXPECT_EQ(std::vector<std::uint8_t>(&file[top_left], &file[top_left + 3]),
              (std::vector<std::uint8_t>{10, 10, 10}));
    EXPECT_EQ(std::vector<std::uint8_t>(&file[top_left + 799 * 3], &file[top_left + 800 * 3]),
              (std::vector<std::uint8_t>{255, 255, 255}));
    // Bytes go blue, green, red: pure red 0x7C00 is written as 0, 0, 255 and pure green as 0, 255,
    // 0.
    EXPECT_EQ(std::vector<std::uint8_t>(&file[54], &file[60]),
              (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0}));
    EXPECT_EQ(file[57 + 3], 0);  // the rest of the bottom row is black
    // The backend records each file written, here the final path once.
    EXPECT_EQ(backend_.files_written(), std::vector<std::string>{path_});
}

TEST_F(ScreenshotTest, WhitePictureGivesAll255AndSavingTwiceOverwrites) {
    for (std::size_t i = 0; i < 800 * 600; ++i) bb_.pixels[i] = 0x7FFF;
    ASSERT_EQ(save_screenshot(bb_, path_.c_str()), 0);
    auto file = read_all(path_);
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_TRUE(
        std::all_of(file.begin() + 54, file.end(), [](std::uint8_t b) { return b == 255; }));
    clear_back_buffer(bb_);
    ASSERT_EQ(save_screenshot(bb_, path_.c_str()), 0);
    file = read_all(path_);
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_TRUE(std::all_of(file.begin() + 54, file.end(), [](std::uint8_t b) { return b == 0; }));
    // Replacing the existing file leaves no temporary behind.
    EXPECT_TRUE(folder_holds_only_the_shot());
    EXPECT_EQ(backend_.files_written().size(), 2u);
}

TEST_F(ScreenshotTest, FailingWriteReportsFailureAndKeepsThePreviousFile) {
    pixel(0, 0) = 0x7FFF;
    ASSERT_EQ(save_screenshot(bb_, path_.c_str()), 0);
    const auto good = read_all(path_);
    clear_back_buffer(bb_);
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file-size limit to make a write fail part way";
#else
    // A file-size limit makes the pixel write fail part way.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // 100000 bytes lets part of the pixels out, far short of the 1440054-byte file.
    limited.rlim_cur = 100000;
    // With SIGXFSZ ignored, an over-limit write fails with an error instead of ending the process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = save_screenshot(bb_, path_.c_str());
    // The limit and the handler are restored before any check, so later tests can write whole
    // files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, -1);
    // The failed save leaves the earlier shot byte for byte.
    EXPECT_EQ(read_all(path_), good);
    EXPECT_TRUE(folder_holds_only_the_shot());
    EXPECT_EQ(backend_.files_written().size(), 1u);
#endif
}

TEST_F(ScreenshotTest, UnwritableDestinationsReportFailureAndLeaveNoFile) {
    // A missing folder makes the save fail.
    EXPECT_EQ(save_screenshot(bb_, (dir_ / "missing" / "scr_shot.bmp").string().c_str()), -1);
    // The temporary name is taken by a folder: the open fails, the existing picture stays.
    ASSERT_EQ(save_screenshot(bb_, path_.c_str()), 0);
    const auto good = read_all(path_);
    // A folder named like the temporary file makes opening the temporary fail.
    fs::create_directory(path_ + ".tmp");
    pixel(5, 5) = 0x1234;
    EXPECT_EQ(save_screenshot(bb_, path_.c_str()), -1);
    EXPECT_EQ(read_all(path_), good);
    EXPECT_TRUE(fs::is_directory(path_ + ".tmp"));
    // Only the one successful save is recorded. The two failures add nothing.
    EXPECT_EQ(backend_.files_written().size(), 1u);
}

TEST_F(ScreenshotTest, ReadOnlyFolderReportsFailureAndLeavesNoFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no folder permission that a test can set to refuse new files";
#else
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    // A user whose writes ignore folder permissions would let the save succeed, so the test is
    // skipped for such a user.
    if (access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_EQ(save_screenshot(bb_, path_.c_str()), -1);
    EXPECT_TRUE(fs::is_empty(dir_));
#endif
}

TEST(FlipRows, SwapsRowsAndLeavesPaddingAndTheMiddleRow) {
    // 2 pixels of 3 bytes, rows 8 bytes apart, 3 rows.
    std::vector<std::uint16_t> storage(12);
    auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data());
    for (int i = 0; i < 24; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    Surface d;
    d.pixels = storage.data();
    d.width = 2;
    d.height = 3;
    d.pitch = 8;
    // Only width * 3 = 6 bytes of each row move. Bytes 6 and 7 of every 8-byte row stay put, and
    // the middle of three rows is its own partner.
    flip_rows(d);
    const std::uint8_t expected[24] = {16, 17, 18, 19, 20, 21, 6, 7, 8, 9, 10, 11,
                                       12, 13, 14, 15, 0,  1,  2, 3, 4, 5, 22, 23};
    EXPECT_TRUE(std::equal(bytes, bytes + 24, expected));
}

TEST(WriteBmp24, LeavesTheBufferTopDown) {
    const std::filesystem::path folder = test_support::make_temp_folder("teskarn-bmp");
    const std::string path = (folder / "a.bmp").string();
    host::HeadlessBackend backend;
    host::set_backend(&backend);
    // Each row is 3 bytes of one pixel padded to 4, and six 16-bit words hold the 12 bytes.
    std::vector<std::uint16_t> storage(4 * 3 / 2 * 2);  // 3 rows of 4 bytes (1 pixel + padding)
    auto* bytes = reinterpret_cast<std::uint8_t*>(storage.data());
    for (int i = 0; i < 12; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const std::vector<std::uint8_t> before(bytes, bytes + 12);
    Surface d;
    d.pixels = storage.data();
    d.width = 1;
    d.height = 3;
    d.pitch = 4;
    EXPECT_EQ(write_bmp24(path.c_str(), d), 0);
    // The buffer is unchanged after the write, still top-down.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 12), before);
    const auto file = read_all(path);
    // Each of the 3 file rows is 3 bytes padded to 4.
    ASSERT_EQ(file.size(), 54u + 12u);
    // The first row in the file is the buffer's last, bytes 9 to 11.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 57),
              (std::vector<std::uint8_t>{9, 10, 11}));
    host::set_backend(nullptr);
    fs::remove_all(folder);
}

}  // namespace
