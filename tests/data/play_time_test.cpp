// The play-time clock: whole seconds since the mark, the wrap of the millisecond clock and
// saturation.
#include <gtest/gtest.h>

#include <cstdint>

#include "data/save_data.h"
#include "host/headless/headless_backend.h"
#include "host/host.h"

namespace {

// Each test installs the headless backend before clearing the game data, so play time and mark
// start cleared and the clock reads only what the test sets.
class PlayTimeClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::set_backend(&backend_);
        clear_game_data();
    }
    void TearDown() override { host::set_backend(nullptr); }

    // The backend clock is set first, so update_play_time reads exactly this value.
    void update_at(std::uint32_t clock) {
        backend_.set_clock(clock);
        update_play_time();
    }

    host::HeadlessBackend backend_;
};

TEST_F(PlayTimeClockTest, CountsWholeSecondsAndMovesTheMarkToTheSecond) {
    set_play_time_mark(500);
    // From mark 500 to clock 2700 is 2200 ms: 2 whole seconds are added and the mark drops to
    // 2000, not 2500, so the next 1600 ms add 1.
    update_at(2700);
    EXPECT_EQ(play_time(), 2u);
    EXPECT_EQ(play_time_mark(), 2000u);
    update_at(3600);
    EXPECT_EQ(play_time(), 3u);
    EXPECT_EQ(play_time_mark(), 3000u);
}

// A mark of 0 counts as no mark.
TEST_F(PlayTimeClockTest, FirstUpdateWithoutMarkOnlyStartsCounting) {
    set_play_time_mark(0);
    set_play_time(10);
    update_at(123456);
    EXPECT_EQ(play_time(), 10u);
    EXPECT_EQ(play_time_mark(), 123456u);
}

TEST_F(PlayTimeClockTest, StartTakesTheCurrentClock) {
    backend_.set_clock(5555);
    start_play_time();
    EXPECT_EQ(play_time_mark(), 5555u);
    update_at(8555);
    EXPECT_EQ(play_time(), 3u);
}

TEST_F(PlayTimeClockTest, WrapOfTheClockAddsTheSecondsAcrossIt) {
    // The mark sits 1001 ms below the 32-bit wrap, so the elapsed time comes from the difference
    // across it.
    set_play_time_mark(0xFFFFFC17u);
    update_at(999);
    EXPECT_EQ(play_time(), 1u);
    // The mark rounds down to 0 here; counting must go on rather than start over.
    EXPECT_EQ(play_time_mark(), 0u);
    update_at(5999);
    EXPECT_EQ(play_time(), 6u);
}

TEST_F(PlayTimeClockTest, SaturatesAtTheLargestValue) {
    set_play_time_mark(1000);
    set_play_time(0xFFFFFFFFu);
    update_at(500000);
    EXPECT_EQ(play_time(), 0xFFFFFFFFu);

    // The 100 s from 500000 to 600000 would carry this value past the largest one.
    set_play_time(0xFFFFFFF0u);
    update_at(600000);  // 100 s would overflow
    EXPECT_EQ(play_time(), 0xFFFFFFFFu);
}

}  // namespace
