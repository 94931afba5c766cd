// Where results are kept and what the title scene keeps: the results folder from the user's
// environment, the history's folder, and one file per score only where the backend keeps results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/result_record.h"
#include "host/backend.h"
#include "host/folders.h"
#include "host/headless/headless_backend.h"
#include "host/user_folders.h"
#include "support/platform.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
using test_support::ScopedEnv;

TEST(ResultsFolder, FollowsTheDataFolderOfTheUser) {
    const struct {
        std::optional<std::string> home, data;
        const char* expected;
    } cases[] = {
        {"/home/ann", "/data/ann", "/data/ann/teskarn-bench/results"},
        {"/home/ann", "/data/ann//", "/data/ann/teskarn-bench/results"},
        {"/home/ann", std::nullopt, "/home/ann/.local/share/teskarn-bench/results"},
        // A relative data folder does not count, as the desktop's own rules say.
        {"/home/ann", "data", "/home/ann/.local/share/teskarn-bench/results"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv env;
        env.set("HOME", c.home);
        env.set("XDG_DATA_HOME", c.data);
        env.set(kHistoryVariable, std::nullopt);
        EXPECT_EQ(host::results_folder(), c.expected);
        EXPECT_EQ(history_folder(""), c.expected);
        EXPECT_EQ(history_folder("/given"), "/given");
        env.set(kHistoryVariable, "/shared/results");
        EXPECT_EQ(history_folder(""), "/shared/results");
        EXPECT_EQ(history_folder("/given"), "/given");
    }
}

// A desktop keeps results; the scripted backend of the tests does not.
class KeepingBackend : public host::HeadlessBackend {
  public:
    bool keeps_results() override { return true; }
};

TEST(TitleScore, IsKeptOnlyWhereTheBackendKeepsResults) {
    const fs::path folder = test_support::make_temp_folder("teskarn-title-score") / "results";
    ScopedEnv env;
    env.set(kHistoryVariable, folder.string());
    {
        host::HeadlessBackend scripted;
        host::set_backend(&scripted);
        keep_title_score(131, 6000);
        host::set_backend(nullptr);
    }
    EXPECT_FALSE(fs::exists(folder));
    KeepingBackend desktop;
    host::set_backend(&desktop);
    keep_title_score(131, 6000);
    keep_title_score(129, 6000);
    host::set_backend(nullptr);
    std::vector<std::string> texts;
    for (const auto& e : fs::directory_iterator(folder)) {
        EXPECT_TRUE(
            std::regex_match(e.path().filename().string(),
                             std::regex("\\d{8}T\\d{6}-[0-9a-z_]{1,8}-[0-9a-f]{16}\\.json")))
            << e.path();
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts.push_back(s.str());
    }
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& t : texts) {
        EXPECT_NE(t.find("\"program\":\"teskarn-bench\""), std::string::npos) << t;
        EXPECT_NE(t.find("\"pass_ms\":6000"), std::string::npos) << t;
        EXPECT_TRUE(t.find("\"frames\":131,") != std::string::npos ||
                    t.find("\"frames\":129,") != std::string::npos)
            << t;
    }
    fs::remove_all(folder.parent_path());
}

#else

// The shell's local application data folder of the user, which Windows also gives every process
// as %LOCALAPPDATA% (the roaming folder would carry the results to every machine of a domain).
TEST(ResultsFolder, IsInTheUsersLocalApplicationDataOnWindows) {
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(host::results_folder(), std::string(local) + "\\TESKARN Bench\\results");
}
#endif

TEST(MachineIdentity, IsADigestNeverTheId) {
    const std::string id = host::system_machine_id();
    const std::string identity = machine_identity();
    EXPECT_EQ(identity, machine_identity());
#ifdef _WIN32
    // Every installation has one (Wine's prefixes too): the registry read must find it.
    EXPECT_TRUE(std::regex_match(
        id,
        std::regex("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")))
        << "MachineGuid: " << id;
#endif
    if (id.empty()) {
        EXPECT_EQ(identity, "unknown");
        return;
    }
    EXPECT_TRUE(std::regex_match(identity, std::regex("[0-9a-f]{16}"))) << identity;
    EXPECT_EQ(id.find(identity), std::string::npos);
    EXPECT_EQ(identity.find(id.substr(0, 8)), std::string::npos);
}

}  // namespace
