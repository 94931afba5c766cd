// The hotkeys: Ctrl+V and Ctrl+T once per press (the middle button standing for Ctrl), F8's
// screenshot, and nothing at all while the window is inactive.
#include "app/hotkeys.h"

#include <filesystem>

#include "data/paths.h"
#include "data/save_data.h"
#include "host/sjis.h"
#include "support/platform.h"
#include "support/program_fixture.h"

namespace {

using namespace host;

class HotkeyTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        folder = test_support::make_temp_folder("teskarn-hotkeys");
        set_program_folder((folder / "teskarn-bench").string().c_str());
        create_main_window();
        clear_game_data();
        set_play_time_mark(0);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ProgramFixture::TearDown();
    }
    // Holds keys as the desktop reports them: messages to the window and the live key state.
    void hold(int vk) {
        input_key_state(vk, true);
        send(WM_KEYDOWN, static_cast<WPARAM>(vk));
    }
    void release(int vk) {
        input_key_state(vk, false);
        send(WM_KEYUP, static_cast<WPARAM>(vk));
    }
    void frame() {
        take_input_snapshot();
        check_hotkeys();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& d : backend.dialogs()) out.push_back(cp932_to_utf8(d.text));
        return out;
    }

    std::filesystem::path folder;
};

TEST_F(HotkeyTest, CtrlVShowsTheVersionOncePerPress) {
    hold(VK_CONTROL);
    hold('V');
    frame();
    frame();  // the same press: the input was cleared
    ASSERT_EQ(backend.dialogs().size(), 1u);
    // Each edition names itself and the guide it comes with: the Windows build must not claim
    // to be the Linux one, nor point to a README.md its zip does not hold.
#ifdef _WIN32
    EXPECT_EQ(texts()[0],
              "Game Version : 1.00\n\nTESKARN Bench for Windows\n"
              "Source: the teskarn-bench repository (readme-windows.txt)");
#else
    EXPECT_EQ(texts()[0],
              "Game Version : 1.00\n\nTESKARN Bench for Linux\n"
              "Source: the teskarn-bench repository (README.md)");
#endif
    EXPECT_EQ(backend.dialogs()[0].type, MB_OK);
    EXPECT_EQ(cp932_to_utf8(backend.dialogs()[0].caption),
              "テスカーン～ミラノス Rezuzi～公式ベンチマークテスト");
    release('V');
    hold('V');
    frame();
    EXPECT_EQ(backend.dialogs().size(), 1u) << "Ctrl was forgotten with the cleared input";
    hold(VK_CONTROL);
    frame();
    EXPECT_EQ(backend.dialogs().size(), 2u);
}

TEST_F(HotkeyTest, MiddleButtonStandsForCtrl) {
    input_key_state(VK_MBUTTON, true);
    hold('V');
    frame();
    EXPECT_EQ(backend.dialogs().size(), 1u);
}

TEST_F(HotkeyTest, CtrlTShowsPlayTimeOnlyWhenThereIsSome) {
    hold(VK_CONTROL);
    hold('T');
    frame();
    EXPECT_TRUE(backend.dialogs().empty());
    backend.set_clock(50000);
    set_play_time(3725);
    set_play_time_mark(50000);
    hold(VK_CONTROL);
    frame();
    ASSERT_EQ(backend.dialogs().size(), 1u);
    EXPECT_EQ(texts()[0], "プレイ時間 ＝ 1時間02分05秒");
}

TEST_F(HotkeyTest, F8AloneWritesTheScreenshot) {
    const std::filesystem::path shot = folder / "scr_shot.bmp";
    hold(VK_F7);
    hold(VK_F8);
    frame();
    EXPECT_FALSE(std::filesystem::exists(shot)) << "F8 with F7 held takes none";
    release(VK_F7);
    release(VK_F8);
    hold(VK_F8);
    frame();
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(std::filesystem::file_size(shot), 54u + 2400u * 600u);
    EXPECT_EQ(g_main_window.function_keys, 0) << "one press, one screenshot";
    ASSERT_EQ(backend.files_written().size(), 1u);
    EXPECT_EQ(backend.files_written()[0], shot.string());
}

TEST_F(HotkeyTest, NothingWhileTheWindowIsInactive) {
    hold(VK_CONTROL);
    hold('V');
    send(WM_ACTIVATEAPP, 0);
    hold(VK_CONTROL);  // held again after the switch cleared it
    frame();
    EXPECT_TRUE(backend.dialogs().empty());
}

}  // namespace
