// Where results are kept and what the title scene keeps: the results folder from the user's
// environment, the history's folder, and one file per score only where the backend keeps results.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "host/sha256.h"
#include "host/system_info.h"
#include "host/user_folders.h"
#include "results/history_file.h"
#include "results/machine_facts.h"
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
        keep_title_score(131, 6000, 0.1);
        host::set_backend(nullptr);
    }
    EXPECT_FALSE(fs::exists(folder));
    KeepingBackend desktop;
    host::set_backend(&desktop);
    // The scene checks only what other programs took of the processors; its validity it does
    // not check, and says so.
    keep_title_score(131, 6000, 0.1);
    keep_title_score(129, 6000, 0.65);
    keep_title_score(127, 6000, -1);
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
    ASSERT_EQ(texts.size(), 3u);
    std::vector<results::Pass> kept;
    for (const std::string& t : texts) {
        const results::Expected<results::Run> r = results::parse_run(t, "title.json");
        ASSERT_TRUE(r) << results::error_text(r.error());
        EXPECT_EQ(r->program, "teskarn-bench");
        EXPECT_EQ(r->pass_ms, 6000u);
        EXPECT_EQ(r->label, r->date);
        EXPECT_EQ(r->machine, machine_identity());
        // The description whole: the system, then the machine's clock, governor and hypervisor.
        const host::SystemFacts system = host::system_facts();
        std::vector<results::Fact> described = {
            {"os", {system.os}},
            {"kernel", {system.kernel}},
            {"cpu", {system.cpu}},
            {"logical_processors", {std::to_string(system.logical_processors)}}};
        for (const results::Fact& f : results::machine_description(host::machine_facts()))
            described.push_back(f);
        EXPECT_EQ(r->description, described);
        ASSERT_EQ(r->passes.size(), 1u);
        kept.push_back(r->passes[0]);
    }
    std::sort(kept.begin(), kept.end(),
              [](const results::Pass& a, const results::Pass& b) { return a.frames < b.frames; });
    results::Pass unknown, idle, busy;
    unknown.frames = 127;
    unknown.valid = unknown.busy = results::Checked::not_checked;
    idle.frames = 131;
    idle.valid = results::Checked::not_checked;
    idle.busy = results::Checked::no;
    idle.others_percent = 10;
    busy = idle;
    busy.frames = 129;
    busy.busy = results::Checked::yes;
    busy.others_percent = 65;
    EXPECT_EQ(kept, (std::vector<results::Pass>{unknown, busy, idle}));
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
    // Its value, not only its shape: another salt would split every machine's history in two.
    const std::string salted = "teskarn-bench machine " + id;
    EXPECT_EQ(identity, host::sha256_hex(salted.data(), salted.size()).substr(0, 16));
    EXPECT_EQ(id.find(identity), std::string::npos);
    EXPECT_EQ(identity.find(id.substr(0, 8)), std::string::npos);
}

}  // namespace
