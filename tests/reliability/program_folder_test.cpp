// The whole program in a program folder as other users and programs leave it: read-only, the
// archive locked by another process, a second instance started beside a running one.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#ifndef _WIN32
#include <csignal>
#endif
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "reliability/reliability_run.h"
#include "support/platform.h"

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes a folder read-only for this process and puts it back on destruction. Root passes over
// permission bits, so for root the folder gets the immutable attribute instead.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        if (geteuid() != 0) {
            ok_ = chmod(folder_.c_str(), 0555) == 0;
            chmodded_ = ok_;
        } else {
            ok_ = set_immutable(true);
            immutable_ = ok_;
            if (!ok_)
                why_ =
                    "root ignores permissions and the immutable attribute could not be set "
                    "(errno " +
                    std::to_string(errno) + ")";
        }
        // Whatever the means, the folder must refuse a new file now.
        if (ok_ && std::ofstream(folder_ / "probe").is_open()) {
            ok_ = false;
            why_ = "the folder still accepts new files";
            fs::remove(folder_ / "probe");
        }
    }
    ~ReadOnlyFolder() {
        if (immutable_) set_immutable(false);
        if (chmodded_) chmod(folder_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

  private:
    bool set_immutable(bool on) {
        int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        int saved = errno;
        ::close(fd);
        errno = saved;
        return done;
    }

    fs::path folder_;
    bool ok_ = false;
    bool immutable_ = false;
    bool chmodded_ = false;
    std::string why_;
};
#endif

// F8 at the start prompt, then NO.
const char* const kScreenshotAtPrompt =
    "present-cost 50\non-message 1 300 key f8\non-message 1 800 key escape";

#ifndef _WIN32
// A home folder of its own for each run, so that a picture that leaves the program folder
// lands where the test looks, never in the real one.
std::map<std::string, std::string> fake_home(const fs::path& root) {
    return {{"HOME", (root / "home").string()}, {"XDG_CONFIG_HOME", (root / "config").string()}};
}
#endif

// An installed copy: F8 cannot write into the program folder, so the picture goes to the
// user's pictures folder; with no folder of the user's to take it, it fails quietly.
TEST(ProgramFolder, ScreenshotFromReadOnlyFolderGoesToThePicturesFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no folder permission that a test can set to refuse new files "
                    "(the read-only attribute of a folder does not)";
#else
    constexpr std::uintmax_t kBmpSize = 54 + 800 * 600 * 3;
    const std::string old_picture = "an earlier screenshot";
    std::string expected_picture;
    {
        // Writable: the same run replaces the earlier picture, in the program folder alone.
        ReliabilityFolder folder("f8-writable");
        ASSERT_TRUE(folder.add_default_data());
        fs::create_directories(folder.work() / "home" / "Pictures");
        const fs::path shot = folder.program() / "scr_shot.bmp";
        std::ofstream(shot, std::ios::binary) << old_picture;
        ProgramRun r = folder.run(kScreenshotAtPrompt, "run", fake_home(folder.work()));
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_EQ(r.lines_starting("file "), std::vector<std::string>{"file " + shot.string()});
        EXPECT_EQ(fs::file_size(shot), kBmpSize);
        EXPECT_TRUE(fs::is_empty(folder.work() / "home" / "Pictures"));
        expected_picture = read_file(shot);
    }
    struct Case {
        const char* what;
        const char* user_dirs;  // nullptr: no file
        const char* folder;     // made under the fake home; nullptr: none
        const char* lands;      // under the fake home; nullptr: nowhere
    };
    const Case cases[] = {
        {"the desktop's pictures folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder",
         "Bilder/scr_shot.bmp"},
        {"no user-dirs.dirs: ~/Pictures", nullptr, "Pictures", "Pictures/scr_shot.bmp"},
        {"no pictures folder: the home folder", nullptr, ".", "scr_shot.bmp"},
        {"no home folder either: nowhere, quietly", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReliabilityFolder folder("f8");
        ASSERT_TRUE(folder.add_default_data());
        const fs::path home = folder.work() / "home";
        if (c.folder) fs::create_directories(home / c.folder);
        fs::create_directories(folder.work() / "config");
        if (c.user_dirs) std::ofstream(folder.work() / "config" / "user-dirs.dirs") << c.user_dirs;
        const fs::path shot = folder.program() / "scr_shot.bmp";
        std::ofstream(shot, std::ios::binary) << old_picture;
        ProgramRun r;
        {
            ReadOnlyFolder read_only(folder.program());
            if (!read_only.ok())
                GTEST_SKIP() << "cannot make a read-only folder here: " << read_only.why();
            r = folder.run(kScreenshotAtPrompt, "run", fake_home(folder.work()));
        }
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        EXPECT_FALSE(r.sanitizer_report()) << r.errors;
        EXPECT_TRUE(r.lines_starting("dialog").empty()) << "no box either way";
        // Nothing changed in the program folder.
        EXPECT_EQ(read_file(shot), old_picture);
        EXPECT_FALSE(fs::exists(folder.program() / "scr_shot.bmp.tmp"));
        if (c.lands) {
            const fs::path landed = (home / c.lands).lexically_normal();
            EXPECT_EQ(r.lines_starting("file "),
                      std::vector<std::string>{"file " + landed.string()});
            EXPECT_TRUE(read_file(landed) == expected_picture) << "the picture's bytes differ";
        } else {
            EXPECT_TRUE(r.lines_starting("file ").empty());
            EXPECT_FALSE(fs::exists(home));
        }
        // The program went on to the answer after the screenshot.
        ASSERT_FALSE(r.lines_starting("note effect ").empty());
        EXPECT_EQ(r.lines_starting("note effect ").back(), "note effect 5");
    }
#endif
}

// Another process holding data.le7 locked until told to stop. On Windows this test process
// holds it: the program runs as a process of its own anyway.
class LockingProcess {
  public:
    explicit LockingProcess(const fs::path& file) {
#ifdef _WIN32
        locked_ = hold_.hold(file.string());
#else
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            int fd = ::open(file.c_str(), O_RDWR);
            char ok = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 1 : 0;
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            pause();
            _exit(0);
        }
        ::close(ready[1]);
        char ok = 0;
        locked_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
#endif
    }
    ~LockingProcess() {
#ifndef _WIN32
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
#endif
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool locked() const {
        return locked_;
    }

  private:
#ifdef _WIN32
    test_support::ExclusiveHold hold_;
#else
    pid_t pid_ = -1;
#endif
    bool locked_ = false;
};

const char* const kMissingData =
    "text="
    "ゲームデータが見つかりません！\\nこのゲームの元があるフォルダへコピーしてから、実行してくださ"
    "い";

TEST(LockedArchive, HeldByAnotherProcessIsRetriedForASecondThenRefused) {
    ReliabilityFolder folder("locked");
    ASSERT_TRUE(folder.add_default_data());
    LockingProcess holder(folder.archive());
    ASSERT_TRUE(holder.locked());
    ProgramRun r = folder.run("present-cost 50\nat 5000 close");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(r.sanitizer_report()) << r.errors;
    // Start-up's existence check is the first to open the archive: it sees no usable archive.
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find(kMissingData), std::string::npos) << dialogs[0];
    EXPECT_EQ(r.value("dialog-clock"), "1000") << "ten tries, 100 ms apart";
    EXPECT_EQ(r.value("windows"), "0");
}

TEST(LockedArchive, LockReleasedWithinTheRetriesIsWaitedFor) {
    struct Case {
        const char* what;
        const char* lock;  // FROM UNTIL, virtual ms
        bool starts;
        const char* message;
    };
    // Tries at 0, 100, ..., 900 ms, a last pause to 1000 ms, then the refusal. The window
    // exists at 0 ms; the title pictures are loaded from the archive about 50 ms later.
    const Case cases[] = {
        {"released after half a second", "0 500", true, nullptr},
        {"released for the tenth try", "0 900", true, nullptr},
        {"released after the tenth try", "0 950", false, kMissingData},
        {"taken after start-up, while the title loads", "1 100000", false,
         "が見つかりません\\n又はバージョンが違います\\n強制的に終了します。"},
    };
    for (const Case& c : cases) {
        ReliabilityFolder folder("lock-time");
        ASSERT_TRUE(folder.add_default_data());
        ProgramRun r = folder.run("present-cost 50\nlock-file " + folder.archive().string() + " " +
                                  c.lock + "\non-message 1 300 key escape\nat 120000 close");
        EXPECT_EQ(r.exit_code, 0) << c.what << r.errors;
        EXPECT_FALSE(r.sanitizer_report()) << c.what << r.errors;
        EXPECT_TRUE(r.lines_starting("timeout").empty()) << c.what;
        auto dialogs = r.lines_starting("dialog ");
        auto prompts = r.lines_starting("note message ");
        if (c.starts) {
            EXPECT_TRUE(dialogs.empty()) << c.what;
            EXPECT_EQ(prompts.size(), 1u) << c.what;
        } else {
            ASSERT_EQ(dialogs.size(), 1u) << c.what;
            EXPECT_NE(dialogs[0].find(c.message), std::string::npos)
                << c.what << ": " << dialogs[0];
            EXPECT_TRUE(prompts.empty()) << c.what;
        }
    }
}

TEST(LockedArchive, FailedTitleLoadNamesTheArchiveByItsFullPath) {
    ReliabilityFolder folder("lock-path");
    ASSERT_TRUE(folder.add_default_data());
    ProgramRun r = folder.run("present-cost 50\nlock-file " + folder.archive().string() +
                              " 1 100000\nat 60000 close");
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("text=" + folder.archive().string() + " が見つかりません"),
              std::string::npos)
        << dialogs[0];
    // About a second of retries after the load began at 1 ms.
    long at = std::stol(r.value("dialog-clock"));
    EXPECT_GE(at, 1000);
    EXPECT_LE(at, 1100);
}

TEST(SecondInstance, IsRefusedWhileTheFirstFinishesItsPassUndisturbed) {
    ReliabilityFolder folder("instances");
    ASSERT_TRUE(folder.add_default_data());
    const fs::path in_pass = folder.work() / "first-in-pass";
    const fs::path second_done = folder.work() / "second-done";
    // The first instance starts a pass at the prompt and, a second into it, waits for the
    // second instance to have come and gone.
    // Should a check below stop the test early, the first instance must not outlive it: the
    // child is killed when it goes out of scope.
    test_support::Child first;
    ASSERT_TRUE(
        folder.start(first,
                     "present-cost 50\non-message 1-2 300 key enter\non-message 3 300 key escape\n"
                     "handshake 6000 " +
                         in_pass.string() + " " + second_done.string(),
                     "first"));
    for (int i = 0; i < 3000 && !fs::exists(in_pass); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(in_pass)) << "the first instance never reached its pass";
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.program()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto files_before = listing();

    ProgramRun second =
        folder.run("present-cost 50\non-message 1 300 key enter\nat 20000 close", "second");
    const auto files_after_second = listing();
    std::ofstream(second_done) << "\n";
    ProgramRun r = folder.finish(first, "first");

    EXPECT_EQ(second.exit_code, 0) << second.errors;
    auto refused = second.lines_starting("dialog already-running");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("ゲームを2つ起動する事はできません！"), std::string::npos)
        << refused[0];
    EXPECT_EQ(second.value("windows"), "0");
    EXPECT_EQ(files_after_second, files_before);

    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_FALSE(r.sanitizer_report()) << r.errors;
    EXPECT_TRUE(r.lines_starting("dialog").empty());
    EXPECT_EQ(r.lines_starting("note score "), std::vector<std::string>{"note score 120"});
    EXPECT_EQ(r.lines_starting("note message ").size(), 3u);
}

}  // namespace
