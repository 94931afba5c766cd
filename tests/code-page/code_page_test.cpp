// The program folder and the files in it under the ANSI code pages a Windows may have, in folders
// the code page can name and in folders it cannot (a user's name in another script). This
// program runs once per code page, in a Wine started in that code page's locale;
// TESKARN_EXPECTED_ACP names the code page, and every test first checks that Wine gave it (Wine
// falls back without a word when the locale is not generated on the machine). Paths given to and
// read from the programs are UTF-8, as the programs hold them.
#include <windows.h>

// The shell's folders, after windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/paths.h"
#include "support/platform.h"

namespace {

unsigned expected_code_page() {
    const char* value = std::getenv("TESKARN_EXPECTED_ACP");
    return value == nullptr ? 0 : static_cast<unsigned>(std::strtoul(value, nullptr, 10));
}

std::string to_utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

std::wstring to_wide(const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// True when the ANSI code page holds every character of `text`.
bool ansi_can_name(const std::wstring& text) {
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        nullptr, 0, nullptr, &lossy);
    return !lossy;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> lines_of_file(const std::wstring& path) {
    std::vector<std::string> lines;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return lines;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

class CodePage : public ::testing::Test {
  protected:
    void SetUp() override {
        const unsigned want = expected_code_page();
        ASSERT_NE(want, 0u) << "run with TESKARN_EXPECTED_ACP set to the locale's code page";
        ASSERT_EQ(GetACP(), want) << "Wine started in another code page: is the locale generated "
                                     "(locale -a; scripts/install-deps.sh windows)?";
    }
};

// Executable paths as the system gives them; the folder is cut right whatever the code page, so
// every case runs under every one. The names hold bytes that some code page takes for a lead byte
// (é is 0xE9 in 1252, a lead byte in 932 and 936) or whose Shift-JIS or GBK form ends in a
// backslash (表 is 0x95 0x5C, 乗 0x81 0x5C in 936 terms).
struct CutCase {
    const wchar_t* path;
    const wchar_t* folder;
};

const CutCase kCuts[] = {
    {L"C:\\Games\\Caf\u00E9\\teskarn-bench.exe", L"C:\\Games\\Caf\u00E9\\"},
    {L"C:\\Games\\\u0418\u0433\u0440\u044B\\teskarn-bench.exe",
     L"C:\\Games\\\u0418\u0433\u0440\u044B\\"},
    {L"C:\\\u8868\\b.exe", L"C:\\\u8868\\"},
    {L"C:\\d\\\u8868x.exe", L"C:\\d\\"},
    {L"C:\\d\\\u4E57\\x.exe", L"C:\\d\\\u4E57\\"},
    {L"C:\\Users\\\u7530\u4E2D\\Downloads\\b.exe", L"C:\\Users\\\u7530\u4E2D\\Downloads\\"},
    {L"C:/Games/\u7A0B\u5E8F/teskarn-bench.exe", L"C:/Games/\u7A0B\u5E8F/"},
};

TEST_F(CodePage, ProgramFolderKeepsItsLastFolder) {
    for (const CutCase& c : kCuts) {
        const std::string path = to_utf8(c.path);
        SCOPED_TRACE(path);
        EXPECT_EQ(set_program_folder(path.c_str()), static_cast<int>(to_utf8(c.folder).size()));
        EXPECT_EQ(program_folder(), to_utf8(c.folder));
        EXPECT_TRUE(ends_with_separator(program_folder()));
    }
}

// Folders to start the programs from: some the code page can name, some it cannot (a user
// whose name is in another script).
struct FolderCase {
    unsigned code_page;
    const wchar_t* name;
};

const FolderCase kFolders[] = {
    {1252, L"Caf\u00E9"},                       // Café: code page 932 has no é
    {1252, L"\u7530\u4E2D"},                    // 田中: not in 1252
    {1252, L"\u30C6\u30B9\u30C8"},              // テスト: not in 1252
    {1251, L"\u0418\u0433\u0440\u044B"},        // Игры
    {1251, L"\u0391\u03B8\u03AE\u03BD\u03B1"},  // Αθήνα: Greek, not in 1251
    {932, L"\u30C6\u30B9\u30C8"},               // テスト
    {932, L"\u8868"},                           // 表: its trail byte is a backslash
    {932, L"Caf\u00E9"},                        // Café: not in 932
    {936, L"\u7A0B\u5E8F"},                     // 程序
    {936, L"\uD55C\uAD6D"},                     // 한국: Hangul, not in 936
};

// A fresh folder under the temporary folder, holding the named folder with data.le7 and the
// given programs of this build. Its parent holds an empty data.le7: a program that took the
// parent for its folder would find that one.
class Place {
  public:
    // `data` false: the folder's data.le7 is an empty file.
    Place(const wchar_t* name, std::initializer_list<const char*> programs, bool data = true) {
        static int counter = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"teskarn-cp-" + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(++counter);
        folder_ = root_ + L"\\" + name + L"\\";
        ok_ =
            CreateDirectoryW(root_.c_str(), nullptr) && CreateDirectoryW(folder_.c_str(), nullptr);
        const std::wstring build = to_wide(TESKARN_BINARY_DIR "/");
        ok_ = ok_ && (data ? CopyFileW((build + L"data.le7").c_str(),
                                       (folder_ + L"data.le7").c_str(), TRUE) != 0
                           : make_empty_file(folder_ + L"data.le7"));
        ok_ = ok_ && make_empty_file(root_ + L"\\data.le7");
        for (const char* program : programs) {
            const std::wstring exe = to_wide(std::string(program) + ".exe");
            ok_ = ok_ && CopyFileW((build + exe).c_str(), (folder_ + exe).c_str(), TRUE);
        }
    }
    ~Place() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(root_), ec);
    }

    bool ok() const { return ok_; }
    const std::wstring& folder() const { return folder_; }
    const std::wstring& root() const { return root_; }
    // The folder and the root as the programs take and give them: UTF-8.
    std::string utf8_folder() const { return to_utf8(folder_); }
    std::string utf8_root() const { return to_utf8(root_) + "\\"; }

  private:
    static bool make_empty_file(const std::wstring& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }

    std::wstring root_;
    std::wstring folder_;
    bool ok_ = false;
};

// What the headless program logged, started from the place's folder on `scenario` (after the
// lines that give its path, as the system reports it, and its lock).
struct HeadlessRun {
    int status = -1;
    std::vector<std::string> dialogs, files;
};

HeadlessRun run_headless(const Place& place, const std::string& scenario) {
    HeadlessRun r;
    FILE* s = _wfopen((place.root() + L"\\scenario.txt").c_str(), L"wb");
    if (s == nullptr) return r;
    std::fprintf(s, "exe self\nlock-folder %s\n%s\n", place.utf8_root().c_str(), scenario.c_str());
    std::fclose(s);
    r.status = test_support::run_program(
        place.utf8_folder() + "teskarn-headless.exe",
        {place.utf8_root() + "scenario.txt", "--log", place.utf8_root() + "log.txt"});
    for (const std::string& line : lines_of_file(place.root() + L"\\log.txt")) {
        if (line.rfind("dialog ", 0) == 0) r.dialogs.push_back(line);
        if (line.rfind("file ", 0) == 0) r.files.push_back(line);
    }
    return r;
}

// The name of a case, for the failure messages, and whether the code page could name it.
std::string describe(const FolderCase& f) {
    return to_utf8(f.name) + (ansi_can_name(f.name) ? "" : " (outside the ANSI code page)");
}

TEST_F(CodePage, ProgramStartedThereFindsItsDataAndWritesTheScreenshotThere) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        SCOPED_TRACE(describe(f));
        Place place(f.name, {"teskarn-headless"});
        ASSERT_TRUE(place.ok());
        const HeadlessRun r =
            run_headless(place, "present-cost 5\nat 5000 key f8\nat 6000 key escape");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.dialogs, std::vector<std::string>{});
        EXPECT_EQ(r.files,
                  std::vector<std::string>{"file " + place.utf8_folder() + "scr_shot.bmp"});
        EXPECT_TRUE(exists(place.folder() + L"scr_shot.bmp"));
        EXPECT_FALSE(exists(place.root() + L"\\scr_shot.bmp"));
    }
    EXPECT_GT(folders, 0);
}

std::wstring pictures_folder() {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// A program folder that cannot take the picture (here a folder holds its name: Wine runs the
// tests as whatever user the machine has, and root writes into read-only folders): F8 puts it
// into the user's Pictures folder, whose name the code page need not hold either.
TEST_F(CodePage, ScreenshotGoesToThePicturesFolderWhenTheProgramFolderRefusesIt) {
    const std::wstring pictures = pictures_folder();
    ASSERT_FALSE(pictures.empty());
    SCOPED_TRACE(to_utf8(pictures) +
                 (ansi_can_name(pictures) ? "" : " (outside the ANSI code page)"));
    const std::wstring picture = pictures + L"\\scr_shot.bmp";
    DeleteFileW(picture.c_str());
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        SCOPED_TRACE(describe(f));
        Place place(f.name, {"teskarn-headless"});
        ASSERT_TRUE(place.ok());
        ASSERT_TRUE(CreateDirectoryW((place.folder() + L"scr_shot.bmp").c_str(), nullptr));
        const HeadlessRun r =
            run_headless(place, "present-cost 5\nat 5000 key f8\nat 6000 key escape");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.files, std::vector<std::string>{"file " + to_utf8(picture)});
        EXPECT_TRUE(exists(picture));
        DeleteFileW(picture.c_str());
    }
    EXPECT_GT(folders, 0);
}

// Removes a folder and all in it through the wide calls, which take the long form (the C++
// library's remove_all does not).
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// A program folder past Windows' short limit (260 characters), one of its names outside the code
// page: the program reads its data from it and writes its screenshot into it, nowhere else.
TEST_F(CodePage, ProgramFolderPastTheShortLimitIsReadAndWritten) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The test's own calls take the long form; the program is given the plain path.
    // Wine gives the same process ids again: the clock makes the name unique.
    const std::wstring root = std::wstring(temp) + L"teskarn-cp-long-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    const std::wstring folder = root + L"\\" + std::wstring(200, L'a') +
                                L"\\\u7530\u4E2D\u0391\u03B8" + std::wstring(100, L'b') + L"\\";
    ASSERT_GT(folder.size(), 300u);
    const std::wstring long_form = L"\\\\?\\";
    const std::wstring levels[] = {root, root + L"\\" + std::wstring(200, L'a'), folder};
    for (const std::wstring& level : levels)
        ASSERT_TRUE(CreateDirectoryW((long_form + level).c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CopyFileW(to_wide(TESKARN_BINARY_DIR "/data.le7").c_str(),
                          (long_form + folder + L"data.le7").c_str(), TRUE));
    const std::wstring scenario = root + L"\\scenario.txt", log = root + L"\\log.txt";
    FILE* s = _wfopen(scenario.c_str(), L"wb");
    ASSERT_NE(s, nullptr);
    std::fprintf(s,
                 "exe %steskarn-bench.exe\nlock-folder %s\\\npresent-cost 5\nat 5000 key f8\n"
                 "at 6000 key escape\n",
                 to_utf8(folder).c_str(), to_utf8(root).c_str());
    std::fclose(s);
    const int status = test_support::run_program(test_support::built_program("teskarn-headless"),
                                                 {to_utf8(scenario), "--log", to_utf8(log)});
    std::vector<std::string> dialogs, files;
    for (const std::string& line : lines_of_file(log)) {
        if (line.rfind("dialog ", 0) == 0) dialogs.push_back(line);
        if (line.rfind("file ", 0) == 0) files.push_back(line);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dialogs, std::vector<std::string>{});
    EXPECT_EQ(files, std::vector<std::string>{"file " + to_utf8(folder) + "scr_shot.bmp"});
    EXPECT_TRUE(exists(long_form + folder + L"scr_shot.bmp"));
    remove_tree(long_form + root);
}

// A damaged archive in such a folder: the message names it by its whole path, in its own
// characters (the box is shown through the wide call; the message's Japanese stays as it is).
TEST_F(CodePage, ProgramNamesADamagedArchiveThereByItsPath) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        SCOPED_TRACE(describe(f));
        Place place(f.name, {"teskarn-headless"}, false);
        ASSERT_TRUE(place.ok());
        const HeadlessRun r = run_headless(place, "at 100 close");
        EXPECT_EQ(r.status, 0);
        // The archive's message comes first; start-up then says that it could not go on.
        ASSERT_GE(r.dialogs.size(), 1u);
        const std::string named = "text=" + place.utf8_folder() + "data.le7 が見つかりません";
        EXPECT_NE(r.dialogs[0].find(named), std::string::npos) << r.dialogs[0];
    }
    EXPECT_GT(folders, 0);
}

struct ScoreRun {
    int status = -1;
    std::string out, err;
};

ScoreRun run_score(const std::string& program, std::vector<std::string> args) {
    // A measurement stays out of the results history, which is the prefix's user's.
    args.push_back("--no-history");
    const test_support::ProgramOutput p = test_support::run_captured(program, args);
    return {p.status, p.out, p.err};
}

bool measured_a_pass(const ScoreRun& r) {
    return r.status == 0 && r.out.find("{\"pass\":1,\"frames\":") != std::string::npos;
}

TEST_F(CodePage, ScorerFindsItsDataThereAndWritesItsFilesThere) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        SCOPED_TRACE(describe(f));
        Place place(f.name, {"teskarn-score"});
        ASSERT_TRUE(place.ok());
        const std::string folder = place.utf8_folder();

        // Unpacked into the folder and started from there.
        const ScoreRun own =
            run_score(folder + "teskarn-score.exe",
                      {"--pass-ms", "50", "--json", "--results-file", folder + "results.csv",
                       "--report", folder + "report.html"});
        EXPECT_TRUE(measured_a_pass(own)) << own.status << " " << own.err;
        EXPECT_TRUE(exists(place.folder() + L"results.csv"));
        EXPECT_TRUE(exists(place.folder() + L"report.html"));

        // The folder given from elsewhere: by its name, without its last separator, and by the
        // archive in it.
        const std::string bare = folder.substr(0, folder.size() - 1);
        for (const std::string& data : {bare, folder + "data.le7"}) {
            const ScoreRun r = run_score(test_support::built_program("teskarn-score"),
                                         {"--data", data, "--pass-ms", "50", "--json"});
            EXPECT_TRUE(measured_a_pass(r)) << data << ": " << r.status << " " << r.err;
        }
        // A file beside the archive that is not one is named, whole, in the refusal; output that
        // goes to a file is UTF-8.
        const ScoreRun wrong = run_score(test_support::built_program("teskarn-score"),
                                         {"--data", folder + "nothing.le7"});
        EXPECT_NE(wrong.status, 0);
        EXPECT_NE(wrong.err.find("cannot open " + folder + "nothing.le7"), std::string::npos)
            << wrong.err;
    }
    EXPECT_GT(folders, 0);
}

// le7tool in such a folder: file names with characters of code page 932 (表, whose trail byte is
// a backslash, and Игры) go into the archive as Shift-JIS and come out under their own names.
TEST_F(CodePage, ArchiveToolKeepsNamesThere) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        SCOPED_TRACE(describe(f));
        Place place(f.name, {"le7tool"});
        ASSERT_TRUE(place.ok());
        const std::string folder = place.utf8_folder();
        const std::wstring names[] = {L"\u8868.txt", L"\u0418\u0433\u0440\u044B.txt"};
        ASSERT_TRUE(CreateDirectoryW((place.folder() + L"src").c_str(), nullptr));
        for (const std::wstring& name : names) {
            FILE* out = _wfopen((place.folder() + L"src\\" + name).c_str(), L"wb");
            ASSERT_NE(out, nullptr);
            std::fputs(to_utf8(name).c_str(), out);
            std::fclose(out);
        }
        const std::string tool = folder + "le7tool.exe";
        const test_support::ProgramOutput pack =
            test_support::run_captured(tool, {"pack", folder + "src", folder + "packed.le7"});
        ASSERT_EQ(pack.status, 0) << pack.err;
        const test_support::ProgramOutput list =
            test_support::run_captured(tool, {"list", folder + "packed.le7"});
        EXPECT_EQ(list.status, 0) << list.err;
        const test_support::ProgramOutput extract =
            test_support::run_captured(tool, {"extract", folder + "packed.le7", folder + "out"});
        EXPECT_EQ(extract.status, 0) << extract.err;
        for (const std::wstring& name : names) {
            const std::string utf8 = to_utf8(name);
            EXPECT_NE(list.out.find("src\\" + utf8 + "\t"), std::string::npos) << list.out;
            const std::vector<std::string> back =
                lines_of_file(place.folder() + L"out\\src\\" + name);
            EXPECT_EQ(back, std::vector<std::string>{utf8}) << utf8;
        }
    }
    EXPECT_GT(folders, 0);
}

}  // namespace
