// Where F8's picture goes when the program folder cannot take it: the user's pictures folder as
// the desktop's user-dirs.dirs names it, else ~/Pictures, else the home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/hotkeys.h"
#include "data/paths.h"
#include "host/system_info.h"
#include "host/user_folders.h"
#include "render/screenshot.h"
#include "support/platform.h"
#include "support/program_fixture.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// xdg_pictures_dir takes the text of a user-dirs.dirs and a home folder; an empty result means the
// text gives no absolute folder.
TEST(XdgPicturesDir, ReadLikeTheDesktopsOwnTool) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"home-relative, as the desktop writes it", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/u/Bilder"},
        {"braced home", "XDG_PICTURES_DIR=\"${HOME}/Photos\"\n", "/home/u/Photos"},
        {"among the other folders, comments and blanks",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n\n"
         "  XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/u/Images"},
        {"quoted absolute", "XDG_PICTURES_DIR=\"/srv/pictures/u\"\n", "/srv/pictures/u"},
        {"bare absolute word", "XDG_PICTURES_DIR=/srv/pics extra\n", "/srv/pics"},
        {"spaces in the name", "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n", "/home/u/My Pictures"},
        {"escaped quote and dollar", "XDG_PICTURES_DIR=\"$HOME/a\\\"b\\$c\"\n", "/home/u/a\"b$c"},
        {"the home folder itself, trailing separator dropped", "XDG_PICTURES_DIR=\"$HOME/\"\n",
         "/home/u"},
        {"Windows line ends", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\r\n", "/home/u/Bilder"},
        {"the last line that sets it counts",
         "XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/new\"\n", "/home/u/new"},
        {"relative: ignored", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
        {"another variable: relative, ignored", "XDG_PICTURES_DIR=\"$USER/Pictures\"\n", ""},
        {"a longer name that starts with HOME", "XDG_PICTURES_DIR=\"$HOMEDIR/p\"\n", ""},
        {"escaped dollar is no expansion", "XDG_PICTURES_DIR=\"\\$HOME/p\"\n", ""},
        {"unclosed quote", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", ""},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
        {"another key with the name as prefix", "XDG_PICTURES_DIRS=\"/x\"\n", ""},
        {"not set at all", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"empty file", "", ""},
    };
    // Every case parses against the home "/home/u", so each home-relative value expected begins
    // with it.
    for (const Case& c : cases) {
        EXPECT_EQ(host::xdg_pictures_dir(c.text, "/home/u"), c.expected) << c.what;
    }
    // Without a home folder, a home-relative value is not absolute.
    EXPECT_EQ(host::xdg_pictures_dir("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""), "");
}

#ifndef _WIN32
using test_support::ScopedEnv;

// Members are built in declaration order, so root is made before home and config are derived from
// it, and env exists before the constructor body sets HOME and XDG_CONFIG_HOME.
struct FakeHome {
    fs::path root = test_support::make_temp_folder("teskarn-home");
    fs::path home = root / "home";
    fs::path config = root / "config";
    ScopedEnv env;

    FakeHome() {
        fs::create_directories(home);
        fs::create_directories(config);
        env.set("HOME", home.string());
        env.set("XDG_CONFIG_HOME", config.string());
    }
    // The error_code overload of remove_all reports failure instead of throwing, so a folder that
    // cannot be removed never throws out of the destructor.
    ~FakeHome() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Replaces the whole user-dirs.dirs under the fake config folder with the text; binary mode
    // keeps the line ends exactly as given.
    void user_dirs(const std::string& text) const {
        std::ofstream(config / "user-dirs.dirs", std::ios::binary) << text;
    }
};

TEST(UserFolders, PicturesFolderFromTheEnvironmentAndTheFiles) {
    struct Case {
        const char* what;
        const char* user_dirs;  // nullptr: no file
        bool make_pictures;     // ~/Pictures exists
        bool config_in_home;    // XDG_CONFIG_HOME unset: ~/.config
        const char* expected;   // relative to the fake home; nullptr: none
    };
    const Case cases[] = {
        {"$HOME/Bilder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", true, false, "Bilder"},
        {"the file in ~/.config", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", false, true, "Fotos"},
        {"relative value: ~/Pictures", "XDG_PICTURES_DIR=\"Bilder\"\n", true, false, "Pictures"},
        {"missing file: ~/Pictures", nullptr, true, false, "Pictures"},
        {"missing file, no ~/Pictures: none", nullptr, false, false, nullptr},
        {"relative value, no ~/Pictures: none", "XDG_PICTURES_DIR=\"Bilder\"\n", false, false,
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh FakeHome for every case, so no file or folder from one case is still there in
        // the next.
        FakeHome fake;
        // With XDG_CONFIG_HOME removed, the file must be found in ~/.config, so it is written
        // there instead of under the fake config folder.
        if (c.config_in_home) {
            fake.env.set("XDG_CONFIG_HOME", std::nullopt);
            fs::create_directories(fake.home / ".config");
            if (c.user_dirs) std::ofstream(fake.home / ".config" / "user-dirs.dirs") << c.user_dirs;
        } else if (c.user_dirs) {
            fake.user_dirs(c.user_dirs);
        }
        if (c.make_pictures) fs::create_directories(fake.home / "Pictures");
        // expected is relative to this case's home; nullptr means pictures_folder must return the
        // empty string.
        EXPECT_EQ(host::pictures_folder(), c.expected ? (fake.home / c.expected).string() : "")
            << c.what;
        // home_folder gives the absolute HOME in every case, whatever the pictures folder turned
        // out to be.
        EXPECT_EQ(host::home_folder(), fake.home.string()) << c.what;
    }
    // A relative XDG_CONFIG_HOME does not count: ~/.config is read instead.
    FakeHome fake;
    // "config" is relative, so it is passed over and ~/.config/user-dirs.dirs is read, giving
    // home/P.
    fake.env.set("XDG_CONFIG_HOME", "config");
    fs::create_directories(fake.home / ".config");
    std::ofstream(fake.home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/P\"\n";
    EXPECT_EQ(host::pictures_folder(), (fake.home / "P").string());
    // Nor does a relative HOME.
    fake.env.set("HOME", "home");
    // HOME "home" is relative, so home_folder gives the empty string rather than that name.
    EXPECT_EQ(host::home_folder(), "");
}

// user_file_paths lists the candidate paths for a file name in the order they are tried.
TEST(UserFilePaths, ProgramFolderFirstThenPicturesThenHomeEachOnce) {
    FakeHome fake;
    // The argument is the executable's path; the program folder is its directory,
    // /opt/teskarn-bench/, which heads every list below.
    set_program_folder("/opt/teskarn-bench/teskarn-bench");
    fake.user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(user_file_paths("scr_shot.bmp"),
              (std::vector<std::string>{"/opt/teskarn-bench/scr_shot.bmp",
                                        (fake.home / "Bilder" / "scr_shot.bmp").string(),
                                        (fake.home / "scr_shot.bmp").string()}));
    // Pictures set to the home folder itself: that folder is tried once.
    fake.user_dirs("XDG_PICTURES_DIR=\"$HOME\"\n");
    // With the pictures folder equal to the home folder, the home entry appears once, leaving two
    // paths instead of three.
    EXPECT_EQ(user_file_paths("scr_shot.bmp"),
              (std::vector<std::string>{"/opt/teskarn-bench/scr_shot.bmp",
                                        (fake.home / "scr_shot.bmp").string()}));
    // No home at all: the program folder alone.
    fake.env.set("HOME", std::nullopt);
    fake.env.set("XDG_CONFIG_HOME", std::nullopt);
    // Without HOME and XDG_CONFIG_HOME, neither the pictures folder nor the home folder can be
    // found, so only the program folder's path is left.
    EXPECT_EQ(user_file_paths("scr_shot.bmp"),
              std::vector<std::string>{"/opt/teskarn-bench/scr_shot.bmp"});
}

// In UTF-8 file names '\\' is a letter: a pictures folder whose name ends in one is a folder
// without its separator, and gets '/' like any other.
TEST(UserFilePaths, AFolderEndingInABackslashGetsItsSeparatorOnLinux) {
    // Where '\\' is the separator, a name ending in one already ends with a separator, so the
    // cases below would not hold.
    if (host::kPathSeparator == '\\') GTEST_SKIP() << "on Windows '\\' is the separator";
    struct Case {
        const char* folder;
        bool ends_with_separator;
    };
    // "/home/u/P\\" ends in a backslash that is a letter, not a separator; "/home/u/P\\/" and "/"
    // end in '/'.
    for (const Case& c : {Case{"/home/u/P\\", false}, Case{"/home/u/P\\/", true},
                          Case{"/home/u/P", false}, Case{"/", true}}) {
        EXPECT_EQ(ends_with_separator(c.folder), c.ends_with_separator) << c.folder;
    }
    FakeHome fake;
    set_program_folder("/opt/teskarn-bench/teskarn-bench");
    fake.user_dirs("XDG_PICTURES_DIR=\"$HOME/P\\\\\"\n");
    ASSERT_EQ(host::pictures_folder(), (fake.home / "P\\").string());
    // The pictures entry gets '/' after the backslash, just as a folder with any other last letter
    // would.
    EXPECT_EQ(user_file_paths("scr_shot.bmp"),
              (std::vector<std::string>{"/opt/teskarn-bench/scr_shot.bmp",
                                        (fake.home / "P\\").string() + "/scr_shot.bmp",
                                        (fake.home / "scr_shot.bmp").string()}));
}

// Reads the whole file as bytes; a file that cannot be opened gives the empty string.
std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class F8ElsewhereTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        create_main_window();
        // Top-left white, bottom-right pure red: both ends of the file are checked.
        g_main_window.back_buffer.pixels[0] = 0x7FFF;
        g_main_window.back_buffer.pixels[800 * 600 - 1] = 0x7C00;
        // A program folder that does not exist refuses the file for every user, root too.
        set_program_folder((fake.root / "no-such-folder" / "teskarn-bench").string().c_str());
        // The reference is written by the same save_screenshot into a folder of its own, which
        // pictures() passes over.
        const fs::path reference_dir = fake.root / "reference";
        fs::create_directories(reference_dir);
        ASSERT_EQ(save_screenshot(g_main_window.back_buffer,
                                  (reference_dir / "scr_shot.bmp").string().c_str()),
                  0);
        reference = file_bytes(reference_dir / "scr_shot.bmp");
        // Marks every write reported so far as seen, so later calls return only what F8 wrote.
        newly_written();
        // A 54-byte header plus 600 rows of 800 pixels at 3 bytes each: 2400 bytes a row, which is
        // a multiple of 4 and needs no padding, so 1,440,054 bytes.
        ASSERT_EQ(reference.size(), 54u + 2400u * 600u);
        // Rows are stored bottom first, each pixel as blue, green, red: 54 + 599 * 2400 is the
        // blue byte of the top-left pixel, which is white, so 255.
        ASSERT_EQ(static_cast<unsigned char>(reference[54 + 599 * 2400]), 255u);
        // 54 + 799 * 3 is the last pixel of the first stored row, the bottom-right; its red byte
        // is 255 here and its green byte 0 below.
        ASSERT_EQ(static_cast<unsigned char>(reference[54 + 799 * 3 + 2]), 255u);
        ASSERT_EQ(static_cast<unsigned char>(reference[54 + 799 * 3 + 1]), 0u);
    }
    // The files the program reported as written since the last call.
    std::vector<std::string> newly_written() {
        // seen_ counts the entries already returned; only those after it are copied, and then
        // seen_ moves to the end.
        const auto& all = backend.files_written();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // The key is set down in the key state and sent as WM_KEYDOWN before the snapshot and the
    // hotkey check, then released, so the next press_f8 in the same test starts with the key up.
    void press_f8() {
        host::input_key_state(host::VK_F8, true);
        send(host::WM_KEYDOWN, host::VK_F8);
        take_input_snapshot();
        check_hotkeys();
        host::input_key_state(host::VK_F8, false);
        send(host::WM_KEYUP, host::VK_F8);
    }
    // The files named scr_shot.bmp or scr_shot.bmp.tmp anywhere under the fake root, except
    // the reference.
    std::vector<fs::path> pictures() const {
        // The search is recursive over the whole fake root, so a picture written anywhere under
        // it, even a leftover .tmp that matches the prefix test, makes the list longer than one.
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(fake.root)) {
            const std::string name = e.path().filename().string();
            if (e.path().parent_path().filename() == "reference") continue;
            if (name.rfind("scr_shot", 0) == 0) found.push_back(e.path());
        }
        return found;
    }

    // Built before SetUp runs, so SetUp can already use fake.root for the program folder and the
    // reference.
    FakeHome fake;
    std::string reference;
    std::size_t seen_ = 0;
};

TEST_F(F8ElsewhereTest, UnwritableProgramFolderSendsThePictureToThePicturesFolder) {
    fake.user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    fs::create_directories(fake.home / "Bilder");
    // Pictures exists but must stay empty, because user-dirs.dirs names Bilder.
    fs::create_directories(fake.home / "Pictures");  // not used: the file names another folder
    press_f8();
    const fs::path shot = fake.home / "Bilder" / "scr_shot.bmp";
    EXPECT_EQ(pictures(), std::vector<fs::path>{shot});
    EXPECT_TRUE(file_bytes(shot) == reference) << "the picture's bytes differ";
    // The backend must report the picture as written exactly once, under the path where it landed.
    EXPECT_EQ(newly_written(), std::vector<std::string>{shot.string()});
}

TEST_F(F8ElsewhereTest, EachFallbackInTurn) {
    struct Case {
        const char* what;
        const char* user_dirs;
        std::vector<const char*> folders;  // made under the fake home
        const char* lands;                 // relative to the fake home
    };
    const Case cases[] = {
        {"no file: ~/Pictures", nullptr, {"Pictures"}, "Pictures"},
        {"relative value: ~/Pictures",
         "XDG_PICTURES_DIR=\"Bilder\"\n",
         {"Bilder", "Pictures"},
         "Pictures"},
        {"no ~/Pictures: home", nullptr, {}, "."},
        {"the named folder is missing: home",
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         {"Pictures"},
         "."},
    };
    for (const Case& c : cases) {
        // Each case empties the home folder and removes user-dirs.dirs, so the last case's picture
        // and folders are gone; remove does not throw when the file is already missing.
        fs::remove_all(fake.home);
        fs::create_directories(fake.home);
        fs::remove(fake.config / "user-dirs.dirs");
        if (c.user_dirs) fake.user_dirs(c.user_dirs);
        for (const char* f : c.folders) fs::create_directories(fake.home / f);
        press_f8();
        // A lands value of "." means the home folder itself; lexically_normal drops the "./" so
        // the path compares equal to the one pictures() finds.
        const fs::path shot = (fake.home / c.lands / "scr_shot.bmp").lexically_normal();
        EXPECT_EQ(pictures(), std::vector<fs::path>{shot}) << c.what;
        EXPECT_TRUE(file_bytes(shot) == reference) << c.what << ": the picture's bytes differ";
        EXPECT_EQ(newly_written(), std::vector<std::string>{shot.string()}) << c.what;
    }
}

// A program folder that exists and can be written takes the picture, and nothing goes to Bilder
// even though it exists and is named.
TEST_F(F8ElsewhereTest, WritableProgramFolderStaysTheOnlyPlace) {
    const fs::path program = fake.root / "program";
    fs::create_directories(program);
    set_program_folder((program / "teskarn-bench").string().c_str());
    fake.user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    fs::create_directories(fake.home / "Bilder");
    press_f8();
    EXPECT_EQ(pictures(), std::vector<fs::path>{program / "scr_shot.bmp"});
}
#endif

}  // namespace
