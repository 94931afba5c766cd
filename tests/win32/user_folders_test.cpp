// The user's folders as the shell names them, in UTF-8 as the program holds every path: where
// F8's picture goes when the program folder cannot take it.
#include "host/user_folders.h"

#include <string>

#include "data/paths.h"

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

namespace {

bool is_folder(const std::string& utf8) {
    wchar_t path[4096];
    // Length -1 converts the terminator too; a result of 0 means invalid UTF-8 or a path longer
    // than the buffer, and both count as no folder.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, path, 4096) <= 0)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_absolute(const std::string& path) {
    // Only drive paths such as C:\x pass, with a colon at index 1 and a backslash at index 2; the
    // letter itself is not checked.
    return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

TEST(UserFolders, ShellFoldersAreExistingPaths) {
    const std::string home = host::home_folder();
    ASSERT_FALSE(home.empty()) << "every user has a profile folder";
    EXPECT_TRUE(is_absolute(home)) << home;
    EXPECT_TRUE(is_folder(home)) << home;
    const std::string pictures = host::pictures_folder();
    // An empty pictures folder is allowed and skips these checks; the home folder may not be
    // empty.
    if (!pictures.empty()) {
        EXPECT_TRUE(is_absolute(pictures)) << pictures;
        EXPECT_TRUE(is_folder(pictures)) << pictures;
        EXPECT_NE(pictures, home);
    }
}

TEST(UserFolders, PathsTriedInOrderWithBackslashes) {
    // The executable's name is dropped, so the first path puts the file beside it.
    set_program_folder("C:\\Program Files\\teskarn-bench\\teskarn-bench.exe");
    const std::vector<std::string> paths = user_file_paths("scr_shot.bmp");
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "C:\\Program Files\\teskarn-bench\\scr_shot.bmp");
    std::vector<std::string> expected = {paths.front()};
    // The pictures folder is tried only when the shell names one; the home folder always comes
    // last.
    if (!host::pictures_folder().empty())
        expected.push_back(host::pictures_folder() + "\\scr_shot.bmp");
    expected.push_back(host::home_folder() + "\\scr_shot.bmp");
    EXPECT_EQ(paths, expected);
}

}  // namespace
