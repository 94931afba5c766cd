// Loading the start-up and title assets from the archive: the data version, and the message and
// exit for each kind of missing or damaged asset.
#include "data/assets.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/headless_run.h"
#include "support/platform.h"

namespace {

// Only the first number of the version text decides, and it must be exactly 100; what follows it
// is ignored.
TEST(DataVersion, FirstNumberMustBeOneHundred) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Leading blanks are skipped; "99 100" fails because only the first number counts, and "1000
    // 1" fails because its first number is 1000.
    const Case cases[] = {
        {"100 7", true}, {"100 1", true}, {" 100\n", true},  {"101 0", false},
        {"abc", false},  {"", false},     {"99 100", false}, {"1000 1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data_version_supported(c.text, static_cast<int>(std::strlen(c.text))), c.ok)
            << '"' << c.text << '"';
    }
    // The entry is not terminated: digits after its size are not read.
    EXPECT_FALSE(data_version_supported("1001", 2));
    // With a size of 3, "1009" is read as "100", so it passes.
    EXPECT_TRUE(data_version_supported("1009", 3));
}

// Repacks the build's archive with its DATA folder changed by `edit`.
std::string repack(const HeadlessFolder& folder,
                   const std::function<void(const std::filesystem::path& data)>& edit) {
    namespace fs = std::filesystem;
    // Unpacks the build's data.le7 with the archive tool, lets `edit` change the DATA folder, then
    // packs it into this folder's data.le7. It returns "" on success or the step that failed, so a
    // failed ASSERT_EQ against "" prints the step.
    const std::string tool = test_support::built_program("le7tool");
    const fs::path work = folder.path() / "unpacked";
    // The tool's console output goes to a text file in the folder instead of the test log.
    const std::string quiet = (folder.path() / "le7tool.txt").string();
    if (test_support::run_program(
            tool, {"extract", std::string(TESKARN_BINARY_DIR) + "/data.le7", work.string()},
            quiet) != 0)
        return "extract failed";
    edit(work / "DATA");
    if (test_support::run_program(
            tool, {"pack", (work / "DATA").string(), (folder.path() / "data.le7").string()},
            quiet) != 0)
        return "pack failed";
    return "";
}

TEST(StartupAssets, MissingCursorShowsTheLoadFailureAndEnds) {
    HeadlessFolder folder("no-cursor");
    ASSERT_EQ(repack(folder,
                     [](const std::filesystem::path& data) {
                         std::filesystem::remove(data / "curs.v12");
                     }),
              "");
    // The run is scripted to close on its own; the missing cursor is expected to end start-up
    // earlier.
    HeadlessResult r = folder.run("at 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    // Two boxes in order: the load failure, then the window-creation failure that follows it.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_NE(dialogs[0].find("text=LOADに失敗しました。 又はバージョンが違います。"),
              std::string::npos)
        << dialogs[0];
    EXPECT_NE(
        dialogs[1].find(
            "text=ウインドウを作成できませんでした。\\n又はデータファイルのバージョンが違います。"),
        std::string::npos)
        << dialogs[1];
    // No window was ever created.
    EXPECT_EQ(r.value("windows"), "0");
}

TEST(StartupAssets, WrongVersionShowsTheVersionMessage) {
    HeadlessFolder folder("version");
    ASSERT_EQ(repack(folder,
                     [](const std::filesystem::path& data) {
                         // A first number of 101 fails the version check tested above.
                         std::ofstream(data / "ver.txt", std::ios::binary) << "101 0";
                     }),
              "");
    HeadlessResult r = folder.run("at 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].find("text=data.le7 のLOADに失敗しました。\\n又はバージョンが違います。"),
              std::string::npos)
        << dialogs[0];
    EXPECT_EQ(r.value("windows"), "0");
}

TEST(StartupAssets, ShortAdvanceTableIsALoadFailure) {
    HeadlessFolder folder("short-pff");
    ASSERT_EQ(repack(folder,
                     [](const std::filesystem::path& data) {
                         // Cutting the advance table to 1000 bytes must count as a load failure,
                         // with no window left.
                         std::filesystem::resize_file(data / "pf_skai.pff", 1000);
                     }),
              "");
    HeadlessResult r = folder.run("at 100 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs[0].find("LOADに失敗しました。"), std::string::npos) << dialogs[0];
    EXPECT_EQ(r.value("windows"), "0");
}

// Rewrites the frame count of a V12 file; the frames past the new count are no longer listed,
// and the image stays well-formed.
void set_frame_count(const std::filesystem::path& file, std::uint16_t frames) {
    // Opened for reading and writing so only the two count bytes change and the rest of the file
    // stays.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(6);
    // The frame count is a little-endian 16-bit value at byte 6.
    const char bytes[2] = {static_cast<char>(frames & 0xFF), static_cast<char>(frames >> 8)};
    f.write(bytes, 2);
}

TEST(StartupAssets, FontThatCannotBeMeasuredShowsTheLoadFailureAndEnds) {
    struct Case {
        const char* entry;
        std::uint16_t frames;
    };
    // No frame to measure; one frame fewer than the adjustments of each adjusted font write.
    const Case cases[] = {{"font_alf.v12", 0}, {"font_alf_s.v12", 51}, {"font_kana.v12", 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " with " + std::to_string(c.frames) + " frames");
        HeadlessFolder folder("font-frames");
        ASSERT_EQ(repack(folder,
                         [&](const std::filesystem::path& data) {
                             set_frame_count(data / c.entry, c.frames);
                         }),
                  "");
        // Here the failure comes after the window exists, so the run must end through the failure
        // path before the scripted close.
        HeadlessResult r = folder.run("present-cost 5\nat 3000 close");
        EXPECT_EQ(r.exit_code, 0);
        auto dialogs = r.lines_starting("dialog ");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_NE(dialogs[0].find("text=LOADに失敗しました。 又はバージョンが違います。"),
                  std::string::npos)
            << dialogs[0];
        // One window: the fonts are measured only after the window has been created.
        EXPECT_EQ(r.value("windows"), "1");
        EXPECT_TRUE(r.lines_starting("note message").empty()) << "no prompt after start-up failed";
        // The run must not run out of time waiting; the failure itself ends it.
        EXPECT_TRUE(r.lines_starting("timeout").empty());
    }
}

TEST(TitleAssets, TitlePictureOfTheWrongSizeEndsTheScene) {
    HeadlessFolder folder("small-title");
    ASSERT_EQ(repack(folder,
                     [](const std::filesystem::path& data) {
                         // A valid 2 x 2 picture in place of the first title picture.
                         const unsigned char vh[] = {'V', 'H', '1', '6', 2, 0, 2, 0,
                                                     1,   0,   2,   0,   3, 0, 4, 0};
                         // The bytes are the "VH16" tag, width 2 and height 2 as little-endian
                         // 16-bit values, then four 16-bit pixels.
                         std::ofstream(data / "title01.vh", std::ios::binary)
                             .write(reinterpret_cast<const char*>(vh), sizeof vh);
                     }),
              "");
    HeadlessResult r = folder.run("present-cost 5\nat 3000 close");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("LOADに失敗しました。"), std::string::npos) << dialogs[0];
    // The window exists; only the title scene's set-up fails, and it ends the run with one box.
    EXPECT_EQ(r.value("windows"), "1");
    EXPECT_TRUE(r.lines_starting("note message").empty())
        << "no prompt after a failed scene set-up";
}

}  // namespace
