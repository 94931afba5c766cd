// The le7tool save commands end to end: a file written by `save` is accepted by `save-info`
// and by the program's reader; a damaged one is refused with the check it fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/bytes.h"
#include "data/save_test_folder.h"
#include "support/platform.h"

namespace {

// kTool is resolved once when the program starts, and SetUp skips every test of this fixture when
// no file exists at that path.
const std::string kTool = test_support::built_program("le7tool");

test_support::ProgramOutput run_tool(const std::string& args) {
    return test_support::run_captured(kTool, test_support::split_words(args));
}

class Le7ToolSaveTest : public SaveFolderTest {
  protected:
    void SetUp() override {
        // The check comes before SaveFolderTest::SetUp, so a skipped test returns before the save
        // folder is prepared.
        if (!std::filesystem::exists(kTool)) {
            GTEST_SKIP() << "le7tool is not built at " << kTool << "; build the le7tool target";
        }
        SaveFolderTest::SetUp();
    }
};

TEST_F(Le7ToolSaveTest, WrittenFileIsAcceptedByInfoAndReader) {
    // 3725 seconds is 3600 + 120 + 5, so save-info must print it as 1:02:05.
    const test_support::ProgramOutput save =
        run_tool("save --play-time 3725 --kind 100 --key 0x00 " + save_path());
    ASSERT_EQ(save.status, 0) << save.err;

    const test_support::ProgramOutput info = run_tool("save-info " + save_path());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("accepted: kind 100, play time 3725 s (1:02:05)"), std::string::npos)
        << info.out;

    // The program's own reader must accept the tool's file, and the kind it finds at
    // kGameDataKindOffset must be the 100 given as --kind.
    ASSERT_EQ(load_game_data(), 0);
    EXPECT_EQ(play_time(), 3725u);
    EXPECT_EQ(read_u32le(g_game_data + kGameDataKindOffset), 100u);
}

TEST_F(Le7ToolSaveTest, InfoNamesTheFirstFailedCheck) {
    std::vector<std::uint8_t> file = make_save_file(110, 50, 7);
    // Inverting every bit of the last byte damages the block, so the checksum is the check
    // save-info must name, with exit status 1.
    file.back() ^= 0xFF;
    put_save(file);
    const test_support::ProgramOutput info = run_tool("save-info " + save_path());
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.out.find("rejected: block checksum mismatch"), std::string::npos) << info.out;
}

TEST_F(Le7ToolSaveTest, BadArgumentsFailWithOneLine) {
    const std::string out = folder_ + "/out.dat";
    // Each of these commands is wrong in one way: a missing, zero or negative play time, kind 105,
    // key 256, an unknown option, a missing path, or a missing file.
    for (const std::string& args :
         {"save " + out, "save --play-time 0 " + out, "save --play-time 5 --kind 105 " + out,
          "save --play-time 5 --key 256 " + out, "save --play-time -5 " + out,
          "save --play-time 5 --bogus " + out, std::string("save --play-time 5"),
          std::string("save-info"), "save-info " + folder_ + "/missing.dat"}) {
        SCOPED_TRACE(args);
        const test_support::ProgramOutput r = run_tool(args);
        EXPECT_NE(r.status, 0);
        const std::string said = r.out + r.err;  // a refusal may go to either stream
        EXPECT_FALSE(said.empty());
        // The only newline must be the last character, so the refusal is exactly one line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // No failed save may leave its output file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
