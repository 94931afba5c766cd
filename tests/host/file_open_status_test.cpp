// Why an open failed, as the system said it: the archive's message (missing or locked) follows
// from it.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/file_io.h"

namespace {

namespace fs = std::filesystem;
using host::OpenStatus;

class FileOpenStatus : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/teskarn-open-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        std::ofstream(dir_ / "data.le7") << "LE7";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The status of opening `path` for reading, in a process that may not read the file. The
    // suite runs as root, whom no file refuses: the child gives root up first.
    static OpenStatus status_without_rights(const fs::path& path) {
        const pid_t child = fork();
        if (child == 0) {
            constexpr uid_t kNobody = 65534;
            if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
            const host::OpenResult r = host::open_shared_read(path.c_str());
            host::close_file(r.file);
            _exit(static_cast<int>(r.status));
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 100) << "could not give up root";
        return static_cast<OpenStatus>(WEXITSTATUS(status));
    }

    fs::path dir_;
};

TEST_F(FileOpenStatus, EachFailureNamesItsCause) {
    struct Case {
        fs::path path;
        OpenStatus want;
    };
    const Case cases[] = {
        {dir_ / "data.le7", OpenStatus::ok},
        {dir_ / "absent.le7", OpenStatus::missing},
        {dir_ / "data.le7" / "below", OpenStatus::missing},  // a file taken for a folder
        {dir_, OpenStatus::failed},                          // a folder
    };
    for (const Case& c : cases) {
        const host::OpenResult r = host::open_shared_read(c.path.c_str());
        EXPECT_EQ(r.status, c.want) << c.path;
        host::close_file(r.file);
    }
}

TEST_F(FileOpenStatus, AFileTheUserMayNotReadIsDeniedNotMissing) {
    fs::permissions(dir_ / "data.le7", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(status_without_rights(dir_ / "data.le7"), OpenStatus::denied);
    // A folder the user may not enter hides what is in it: denied as well.
    fs::permissions(dir_ / "data.le7", fs::perms::all);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(status_without_rights(dir_ / "data.le7"), OpenStatus::denied);
    // Readable again: the child's open succeeds, so the refusals above were the rights'.
    fs::permissions(dir_, fs::perms::all);
    EXPECT_EQ(status_without_rights(dir_ / "data.le7"), OpenStatus::ok);
}

}  // namespace

#endif
