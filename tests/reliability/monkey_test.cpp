// The whole program under a long stream of random input. Whenever the program ends (a NO or
// Escape at a prompt is part of the input) it is started again on the rest of the stream, until
// every event was given and the final close ended it. Each run must exit 0 with a clean stderr.
//
// TESKARN_MONKEY_SEED=N runs only that seed; TESKARN_MONKEY_EVENTS=N sets the stream length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "reliability/reliability_run.h"

namespace {

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

std::vector<std::uint64_t> seeds() {
    if (std::getenv("TESKARN_MONKEY_SEED") != nullptr)
        return {env_number("TESKARN_MONKEY_SEED", 1)};
    return {1, 2, 3};
}

class Monkey : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(Monkey, RandomInputNeverCrashesAndEveryRunExitsZero) {
    const std::uint64_t seed = GetParam();
    const std::uint64_t count = env_number("TESKARN_MONKEY_EVENTS", 100000);
    ReliabilityFolder folder("monkey");
    ASSERT_TRUE(folder.add_default_data());
    ASSERT_TRUE(folder.add_save_file(600));  // so that Ctrl+T has a play time to show

    auto started = std::chrono::steady_clock::now();
    std::uint64_t given = 0;  // events taken from the stream, the final close included
    std::uint64_t delivered = 0;
    std::uint64_t virtual_ms = 0;
    std::size_t prompts = 0, passes = 0, dialogs = 0;
    int runs = 0;
    bool closed = false;
    while (!closed) {
        ASSERT_LT(runs, 2000) << "seed " << seed << ": the runs do not use up the stream";
        const std::string tag = "run" + std::to_string(runs);
        // A frame costs 50 ms of virtual time, as at the frame period: passes are 120 frames.
        ProgramRun r = folder.run("present-cost 50\nmonkey " + std::to_string(seed) + " " +
                                      std::to_string(count) + " " + std::to_string(given),
                                  tag);
        const std::string replay = "replay with TESKARN_MONKEY_SEED=" + std::to_string(seed) +
                                   " (run " + std::to_string(runs) +
                                   "; program folder: data.le7 and a save of 600 s), scenario:\n" +
                                   folder.scenario_text(tag) + "stderr:\n" + r.errors;
        ASSERT_EQ(r.exit_code, 0) << replay;
        ASSERT_FALSE(r.sanitizer_report()) << replay;
        ASSERT_TRUE(r.lines_starting("timeout").empty()) << replay;
        ASSERT_EQ(r.value("exit"), "0") << replay;
        const long long released = r.field("events", "released");
        ASSERT_GT(released, 0) << "the program ended before it took any input; " << replay;
        given += static_cast<std::uint64_t>(released);
        delivered += static_cast<std::uint64_t>(r.field("events", "delivered"));
        virtual_ms += std::stoull(r.value("clock"));
        prompts += r.lines_starting("note message ").size();
        passes += r.lines_starting("note score ").size();
        dialogs += r.lines_starting("dialog box").size();
        closed = given >= count + 1;
        ++runs;
    }
    EXPECT_EQ(given, count + 1);
    // The input reached the prompts, not only the logo.
    EXPECT_GT(prompts, 0u);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "monkey seed " << seed << ": " << given << " events (" << delivered
              << " reached the window) in " << runs << " runs, " << prompts << " prompts, "
              << passes << " passes, " << dialogs << " dialogs, " << virtual_ms / 1000
              << " s virtual, " << seconds << " s real\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::ValuesIn(seeds()));

}  // namespace
