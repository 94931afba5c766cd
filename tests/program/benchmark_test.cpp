// The whole program on the scripted backend from logo to score: the score a known present cost
// gives, NO and Escape at each prompt, closing the window at every stage, Ctrl+T's play time.
#include <gtest/gtest.h>

#include "data/le7_archive.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "render/v12_image.h"
#include "support/headless_run.h"
#include "support/platform.h"

namespace {

// The prompts come up at known virtual times: with a present cost of 5 ms the logo, its pause,
// the fade and the wipe are over by about 3.5 s.
const char* const kStartPrompt = "note message テスカーン公式ベンチマークテストを開始します！";
const char* const kAgainPrompt = "note message もう一度測定しますか？";

std::vector<std::string> scores(const HeadlessResult& r) {
    return r.lines_starting("note score ");
}

TEST(Benchmark, FullPassScoresWhatThePresentCostImplies) {
    struct Case {
        int present_cost;
        int frames;
        const char* ratio_line;
    };
    const Case cases[] = {
        {50, 120, "あなたのパソコンは、必要スペックの 1.00倍 の性能です！\\n\\nつまり、1個"},
        {49, 123, "あなたのパソコンは、必要スペックの 1.02倍 の性能です！\\n\\nつまり、1個"},
        {2, 3000, "あなたのパソコンは、必要スペックの 25.00倍 の性能です！\\n\\nつまり、25個"},
    };
    for (const Case& c : cases) {
        HeadlessFolder folder("pass");
        ASSERT_TRUE(folder.add_default_data());
        HeadlessResult r =
            folder.run("present-cost " + std::to_string(c.present_cost) +
                       "\nlimit 60000\nat 5000 key enter\nat 12500 key enter\nat 14000 key escape");
        EXPECT_EQ(r.exit_code, 0) << c.present_cost;
        ASSERT_EQ(scores(r), std::vector<std::string>{"note score " + std::to_string(c.frames)})
            << c.present_cost;
        auto messages = r.lines_starting("note message ");
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0].rfind(kStartPrompt, 0), 0u);
        EXPECT_EQ(messages[1], "note message 測定スコア＝" + std::to_string(c.frames) + "\\n" +
                                   c.ratio_line + "のテスカーンを同時に遊べるかもしれません");
        EXPECT_EQ(messages[2].rfind(kAgainPrompt, 0), 0u);
        // Effects in order: logo 22, wipe 9, then the confirm effect of each answer, NO's 5 last.
        auto effects = r.lines_starting("note effect ");
        ASSERT_GE(effects.size(), 5u);
        EXPECT_EQ(effects[0], "note effect 22");
        EXPECT_EQ(effects[1], "note effect 9");
        EXPECT_EQ(effects.back(), "note effect 5");
        EXPECT_TRUE(r.lines_starting("dialog ").empty());
    }
}

// Centre of the NO button of a two-button box, from the box picture in the build's archive.
std::string no_button_centre() {
    set_program_folder(TESKARN_BINARY_DIR "/teskarn-bench");
    CV12HF box;
    if (open_archive("data.le7") != 0 || load_entry_to_image("DATA\\mes_box.v12", box) != 0)
        return "0 0";
    close_archive();
    int x = (800 - box.frame(0).width) / 2 + 236 + 47;
    int y = (600 - box.frame(0).height) / 2 + 138 + 12;
    return std::to_string(x) + " " + std::to_string(y);
}

TEST(Benchmark, NoOrEscapeAtTheStartPromptEndsWithoutMeasuring) {
    host::HeadlessBackend quiet;
    host::set_backend(&quiet);
    const std::string no_click = "at 4400 move " + no_button_centre() + "\nat 4500 click 1";
    for (const std::string& answer : {std::string("at 4500 key escape"), no_click}) {
        HeadlessFolder folder("no");
        ASSERT_TRUE(folder.add_default_data());
        HeadlessResult r = folder.run(std::string("present-cost 5\n") + answer);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(scores(r).empty()) << answer;
        EXPECT_EQ(r.lines_starting("note effect ").back(), "note effect 5") << answer;
        EXPECT_TRUE(r.lines_starting("timeout").empty());
    }
    host::set_backend(nullptr);
}

TEST(Benchmark, EscapeAtTheScoreBoxGoesOnAndTwoPassesRun) {
    HeadlessFolder folder("two");
    ASSERT_TRUE(folder.add_default_data());
    HeadlessResult r = folder.run(
        "present-cost 10\nlimit 90000\nat 4500 key enter\n"
        "at 12000 key escape\n"  // score box: goes on to the again prompt
        "at 13000 key space\n"   // again: YES
        "at 21000 key enter\nat 22000 key escape");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(scores(r), (std::vector<std::string>{"note score 600", "note score 600"}));
    EXPECT_EQ(r.lines_starting(kAgainPrompt).size(), 2u);
}

TEST(Benchmark, PassThatWouldWrapTheClockEndsTheProgram) {
    HeadlessFolder folder("wrap");
    ASSERT_TRUE(folder.add_default_data());
    // Started 7296 ms before the clock wraps, the pass at about 4.5 s would cross it.
    HeadlessResult r = folder.run("clock 4294960000\npresent-cost 5\nat 4500 key enter");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(scores(r).empty());
    EXPECT_EQ(r.lines_starting(kStartPrompt).size(), 1u);
    EXPECT_TRUE(r.lines_starting("timeout").empty());
}

TEST(Benchmark, ClosingTheWindowAtEveryStageExitsZero) {
    struct Case {
        const char* stage;
        int close_at;
        bool prompt_seen;
    };
    const Case cases[] = {
        {"logo fade", 100, false},    {"logo pause", 1500, false}, {"wipe", 2900, false},
        {"start prompt", 4500, true}, {"pass", 7000, true},
    };
    for (const Case& c : cases) {
        HeadlessFolder folder("close");
        ASSERT_TRUE(folder.add_default_data());
        HeadlessResult r = folder.run("present-cost 5\nat 4000 key enter\nat " +
                                      std::to_string(c.close_at) + " close");
        EXPECT_EQ(r.exit_code, 0) << c.stage;
        EXPECT_TRUE(scores(r).empty()) << c.stage;
        EXPECT_EQ(r.lines_starting(kStartPrompt).size(), c.prompt_seen ? 1u : 0u) << c.stage;
        EXPECT_TRUE(r.lines_starting("timeout").empty()) << c.stage;
        EXPECT_TRUE(r.lines_starting("dialog ").empty()) << c.stage;
        // The program ended right at the close, not at the end of the scenario's time limit.
        EXPECT_LT(std::stoul(r.value("clock")), static_cast<unsigned long>(c.close_at) + 200)
            << c.stage;
    }
}

}  // namespace

namespace {

TEST(PlayTime, SaveFileNextToTheProgramShowsItsPlayTimeOnCtrlT) {
    HeadlessFolder folder("playtime");
    ASSERT_TRUE(folder.add_default_data());
    const std::string quiet = (folder.path() / "le7tool.txt").string();
    ASSERT_EQ(
        test_support::run_program(
            test_support::built_program("le7tool"),
            {"save", "--play-time", "3725", (folder.path() / "save_tk1.dat").string()}, quiet),
        0);
    // Ctrl+T at the start prompt, about 4 s after the start: the save's 3725 s plus the seconds
    // counted since the program started.
    HeadlessResult r = folder.run(
        "present-cost 5\nat 4400 key-down ctrl\nat 4450 key-down t\n"
        "at 4550 key-up t\nat 4600 key-up ctrl\nat 5000 key escape");
    EXPECT_EQ(r.exit_code, 0);
    auto dialogs = r.lines_starting("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("text=プレイ時間 ＝ 1時間02分0"), std::string::npos) << dialogs[0];
}

}  // namespace
