// The program folder and the files in it under the ANSI code pages a Windows may have. This
// program runs once per code page, in a Wine started in that code page's locale;
// TESKARN_EXPECTED_ACP names the code page, and every test first checks that Wine gave it (Wine
// falls back without a word when the locale is not generated on the machine).
#include <windows.h>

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

// The bytes of a wide text in the ANSI code page; empty when the code page cannot hold it.
std::string to_ansi(const std::wstring& text) {
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        out.data(), n, nullptr, &lossy);
    return out;
}

std::wstring to_wide(const std::string& text) {
    const int n =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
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

struct CutCase {
    unsigned code_page;
    const char* path;
    const char* folder;
};

// Executable paths as GetModuleFileNameA gives them, in the bytes of their code page.
const CutCase kCuts[] = {
    // Café: 0xE9 is a letter in 1252, a lead byte in 932 and 936.
    {1252, "C:\\Games\\Caf\xE9\\teskarn-bench.exe", "C:\\Games\\Caf\xE9\\"},
    // 0x81 is no lead byte in 1252 and 1251: the backslash after it is a separator.
    {1252, "C:\\d\\\x81\x5Cx.exe", "C:\\d\\\x81\x5C"},
    {1251, "C:\\d\\\x81\x5Cx.exe", "C:\\d\\\x81\x5C"},
    // Игры: ends in 0xFB.
    {1251, "C:\\Games\\\xC8\xE3\xF0\xFB\\teskarn-bench.exe", "C:\\Games\\\xC8\xE3\xF0\xFB\\"},
    {1251, "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\b.exe",  // Программы
     "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB\\"},
    // テスト; 表 (0x95 0x5C), whose trail byte is no separator.
    {932, "C:\\Games\\\x83\x65\x83\x58\x83\x67\\teskarn-bench.exe",
     "C:\\Games\\\x83\x65\x83\x58\x83\x67\\"},
    {932, "C:\\\x95\x5C\\b.exe", "C:\\\x95\x5C\\"},
    {932, "C:\\d\\\x95\x5Cx.exe", "C:\\d\\"},
    // 程序: ends in 0xF2; 乗 (0x81 0x5C).
    {936, "C:\\Games\\\xB3\xCC\xD0\xF2\\teskarn-bench.exe", "C:\\Games\\\xB3\xCC\xD0\xF2\\"},
    {936, "C:\\d\\\x81\x5Cx.exe", "C:\\d\\"},
};

TEST_F(CodePage, ProgramFolderKeepsItsLastFolder) {
    int rows = 0;
    for (const CutCase& c : kCuts) {
        if (c.code_page != GetACP()) continue;
        ++rows;
        SCOPED_TRACE(c.path);
        char path[MAX_PATH];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(find_program_folder(path), static_cast<int>(std::strlen(c.folder)));
        EXPECT_STREQ(path, c.folder);
        EXPECT_TRUE(ends_with_separator(c.folder));
    }
    EXPECT_GT(rows, 0) << "no case for code page " << GetACP();
}

// Folders to start the programs from, each in the code page that can name it.
struct FolderCase {
    unsigned code_page;
    const wchar_t* name;
    const char* in_messages;  // the name in the program's messages (Shift-JIS), here in UTF-8
};

const FolderCase kFolders[] = {
    {1252, L"Caf\u00E9", "Caf?"},                 // Café; code page 932 has no é
    {1251, L"\u0418\u0433\u0440\u044B", "Игры"},  // Игры
    {932, L"\u30C6\u30B9\u30C8", "テスト"},       // テスト
    {932, L"\u8868", "表"},                       // 表: its trail byte is a backslash
    {936, L"\u7A0B\u5E8F", "程序"},               // 程序
};

std::string to_utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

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
    // The folder and the root as the programs take them: in the ANSI code page.
    std::string ansi_folder() const { return to_ansi(folder_); }
    std::string ansi_root() const { return to_ansi(root_) + "\\"; }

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
    const std::string scenario_path = place.ansi_root() + "scenario.txt";
    const std::string log = place.ansi_root() + "log.txt";
    HeadlessRun r;
    FILE* s = std::fopen(scenario_path.c_str(), "w");
    if (s == nullptr) return r;
    std::fprintf(s, "exe self\nlock-folder %s\n%s\n", place.ansi_root().c_str(), scenario.c_str());
    std::fclose(s);
    r.status = test_support::run_program(place.ansi_folder() + "teskarn-headless.exe",
                                         {scenario_path, "--log", log});
    for (const std::string& line : lines_of_file(to_wide(log))) {
        if (line.rfind("dialog ", 0) == 0) r.dialogs.push_back(line);
        if (line.rfind("file ", 0) == 0) r.files.push_back(line);
    }
    return r;
}

TEST_F(CodePage, ProgramStartedThereFindsItsDataAndWritesTheScreenshotThere) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        Place place(f.name, {"teskarn-headless"});
        ASSERT_TRUE(place.ok());
        const std::string folder = place.ansi_folder();
        SCOPED_TRACE(f.in_messages);
        ASSERT_FALSE(folder.empty()) << "the code page cannot name the folder";
        const HeadlessRun r =
            run_headless(place, "present-cost 5\nat 5000 key f8\nat 6000 key escape");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.dialogs, std::vector<std::string>{});
        EXPECT_EQ(r.files, std::vector<std::string>{"file " + folder + "scr_shot.bmp"});
        EXPECT_TRUE(exists(place.folder() + L"scr_shot.bmp"));
        EXPECT_FALSE(exists(place.root() + L"\\scr_shot.bmp"));
    }
    EXPECT_GT(folders, 0);
}

// A damaged archive in such a folder: the message names it by its whole path, legibly.
TEST_F(CodePage, ProgramNamesADamagedArchiveThereByItsPath) {
    int folders = 0;
    for (const FolderCase& f : kFolders) {
        if (f.code_page != GetACP()) continue;
        ++folders;
        Place place(f.name, {"teskarn-headless"}, false);
        ASSERT_TRUE(place.ok());
        SCOPED_TRACE(f.in_messages);
        const HeadlessRun r = run_headless(place, "at 100 close");
        EXPECT_EQ(r.status, 0);
        // The archive's message comes first; start-up then says that it could not go on.
        ASSERT_GE(r.dialogs.size(), 1u);
        const std::string named =
            "text=" + to_utf8(place.root()) + "\\" + f.in_messages + "\\data.le7 が見つかりません";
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
        Place place(f.name, {"teskarn-score"});
        ASSERT_TRUE(place.ok());
        const std::string folder = place.ansi_folder();
        SCOPED_TRACE(folder);
        ASSERT_FALSE(folder.empty()) << "the code page cannot name the folder";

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
        // A file beside the archive that is not one is named, whole, in the refusal.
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
        Place place(f.name, {"le7tool"});
        ASSERT_TRUE(place.ok());
        const std::string folder = place.ansi_folder();
        SCOPED_TRACE(f.in_messages);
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
