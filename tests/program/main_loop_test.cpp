// The main loop in-process: when a frame is due, skipped ticks, the frame-rate meter, waits that
// end on a click or a quit, and the scene driver.
#include <vector>

#include "program/main_loop.h"
#include "support/program_fixture.h"

namespace {

class MainLoopTest : public ProgramFixture {};

TEST_F(MainLoopTest, FrameIsDueOnlyStrictlyAfterItsTick) {
    backend.set_clock(1000);
    g_frame_period = 50;
    EXPECT_EQ(pace_frame(), 0);  // starts the clock: next tick = 1000
    EXPECT_EQ(pace_frame(), 0);  // same millisecond: at most once, and not at the tick itself
    backend.advance(1);
    EXPECT_EQ(pace_frame(), 1);  // 1001: due, next tick 1050
    EXPECT_EQ(pace_frame(), 0);
    backend.advance(49);
    EXPECT_EQ(pace_frame(), 0);  // 1050 is the tick itself
    backend.advance(1);
    EXPECT_EQ(pace_frame(), 1);
}

TEST_F(MainLoopTest, LateFrameRunsOnceAndMissedTicksAreSkipped) {
    backend.set_clock(0);
    g_frame_period = 50;
    pace_frame();  // T = 0
    backend.advance(1);
    ASSERT_EQ(pace_frame(), 1);  // frame at T + 1; next tick 50
    backend.advance(120);        // the frame took 120 ms: now 121
    EXPECT_EQ(pace_frame(), 1);  // one frame at once; next tick 150
    EXPECT_EQ(pace_frame(), 0);
    backend.set_clock(150);
    EXPECT_EQ(pace_frame(), 0);
    backend.set_clock(151);
    EXPECT_EQ(pace_frame(), 1);  // on the grid of whole periods from the start
}

TEST_F(MainLoopTest, FrameRateMeasuresEveryFifthCall) {
    struct Case {
        std::uint32_t last_measure_at;  // clock of the previous measurement
        std::uint32_t fifth_call_at;
        std::uint32_t expected;
    };
    // The stored time is one past the measurement: 1 ms later equals it (5000); the same
    // millisecond makes the unsigned difference huge (0).
    const Case cases[] = {{100, 101, 5000}, {100, 100, 0}, {100, 200, 50}, {100, 1101, 5}};
    for (const Case& c : cases) {
        reset_main_loop_state();
        backend.set_clock(c.last_measure_at);
        for (int i = 0; i < 5; ++i) update_frame_rate();
        backend.set_clock(c.fifth_call_at);
        for (int i = 0; i < 4; ++i) update_frame_rate();
        update_frame_rate();
        EXPECT_EQ(g_frame_rate_value, c.expected)
            << "measured at " << c.last_measure_at << " then " << c.fifth_call_at;
    }
}

TEST_F(MainLoopTest, FirstFrameRateMeasurementIsAgainstTimeZero) {
    backend.set_clock(40000);
    for (int i = 0; i < 5; ++i) update_frame_rate();
    EXPECT_EQ(g_frame_rate_value, 0u);
}

TEST_F(MainLoopTest, WaitMsZeroReturnsAtOnce) {
    create_main_window();
    backend.set_clock(5000);
    EXPECT_EQ(wait_ms(0), 0);
    EXPECT_EQ(backend.now_ms(), 5000u);
}

TEST_F(MainLoopTest, WaitMsEndsEarlyOnClickOrEnterAndReportsQuit) {
    struct Case {
        const char* name;
        host::ScriptedEvent::Type type;
        int a;
        int expected_result;
    };
    const Case cases[] = {
        {"click", host::ScriptedEvent::Type::button_down, 1, 0},
        {"enter", host::ScriptedEvent::Type::key_down, host::VK_RETURN, 0},
        {"close", host::ScriptedEvent::Type::close, 0, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        create_main_window();
        backend.add_event(
            {backend.now_ms() + 300, host::ScriptedEvent::Type::mouse_move, 400, 300});
        std::uint32_t start = backend.now_ms();
        backend.add_event({start + 500, c.type, c.a, 0});
        EXPECT_EQ(wait_ms(1800), c.expected_result) << c.name;
        std::uint32_t waited = backend.now_ms() - start;
        EXPECT_GE(waited, 500u) << c.name;
        EXPECT_LT(waited, 520u) << c.name << ": ended within a few ms of the event";
        TearDown();
    }
}

TEST_F(MainLoopTest, DrainLeavesQuitMessageQueued) {
    host::post_quit_message(0);
    EXPECT_EQ(drain_messages(), -1);
    EXPECT_EQ(drain_messages(), -1);
    host::MSG m;
    ASSERT_TRUE(host::peek_message(&m, true));
    EXPECT_EQ(m.message, host::WM_QUIT);
}

int g_calls = 0;
int returns_one(int) {
    ++g_calls;
    return 1;
}

TEST_F(MainLoopTest, SceneDriverKeepsRunningOnNonNegativeCallbackResults) {
    create_main_window();
    g_scene_state = kSceneRun;
    set_frame_callback(returns_one);
    g_calls = 0;
    std::uint32_t start = backend.now_ms();
    while (backend.now_ms() - start < 200) ASSERT_EQ(scene_step(), 0);
    EXPECT_GE(g_calls, 4);  // one call per 50 ms period
    EXPECT_LE(g_calls, 5);
    g_scene_state = 7;
    EXPECT_EQ(scene_step(), -1);
}

}  // namespace
