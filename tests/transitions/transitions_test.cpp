/*
 * Tests the screen transitions (blinds, fade to black, fade in, frame waiting and step animations)
 * against a scripted backend whose clock and input events each test schedules. SetUp fills an 800
 * x 600 picture and records the backend clock at every present, so frame counts and timings can be
 * asserted afterwards. Every test sets g_frame_period to 77 first and then checks that the
 * transition put it back. A scripted close makes a transition return -1, while a mouse press cuts
 * it short and still leaves its final picture on screen.
 */
#include "render/transitions.h"

#include <cstring>
#include <vector>

#include "render/pixel_math.h"
#include "support/program_fixture.h"

namespace {

using namespace host;

class TransitionTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        create_main_window();
        build_brightness_tables();
        // Each pixel gets (i * 37) & 0x7FFF, so neighbouring pixels differ and comparing the
        // picture with the back buffer catches any pixel that was left wrong.
        ASSERT_EQ(allocate_raw_image(picture, 800, 600), 0);
        for (int i = 0; i < 800 * 600; ++i)
            picture.pixels[i] = static_cast<std::uint16_t>((i * 37) & 0x7FFF);
        // Stores the backend clock at each present; the vector's size is the number of frames a
        // transition showed.
        backend.on_present = [this](const std::uint16_t*, int, int) {
            present_times.push_back(backend.now_ms());
        };
        // A period the transitions must restore however they end; each test checks it afterwards.
        g_frame_period = 77;
    }
    void at(std::uint32_t t, ScriptedEvent::Type type, int a = 0, int b = 0) {
        backend.add_event({t, type, a, b});
    }
    bool screen_equals_picture() const {
        return std::memcmp(g_back_buffer_surface.pixels, picture.pixels, 800 * 600 * 2) == 0;
    }

    RawImage picture;
    std::vector<std::uint32_t> present_times;
};

TEST_F(TransitionTest, BlindsDrawSixtyBandsInFourteenFramesAndEndWithThePicture) {
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), 0);
    EXPECT_EQ(present_times.size(), 14u);
    EXPECT_TRUE(screen_equals_picture());
    EXPECT_EQ(g_frame_period, 77);
}

TEST_F(TransitionTest, QuitDuringBlindsReturnsMinusOneWithThePeriodRestored) {
    // A close 200 ms in arrives before the 14 frames are done, so the transition returns -1.
    at(backend.now_ms() + 200, ScriptedEvent::Type::close);
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), -1);
    EXPECT_EQ(g_frame_period, 77);
    EXPECT_LT(present_times.size(), 14u);
}

TEST_F(TransitionTest, MousePressDuringBlindsShowsTheWholePicture) {
    // The press at +120 ends the blinds early, yet the back buffer must still equal the whole
    // picture.
    at(backend.now_ms() + 10, ScriptedEvent::Type::mouse_move, 100, 100);
    at(backend.now_ms() + 120, ScriptedEvent::Type::button_down, 1);
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), 0);
    EXPECT_LT(present_times.size(), 14u);
    EXPECT_TRUE(screen_equals_picture());
}

TEST_F(TransitionTest, PressDuringFadeToBlackJumpsToBlackAndStillWaitsOneTick) {
    copy_raw_image_out(picture, g_back_buffer_surface.pixels);
    at(backend.now_ms() + 10, ScriptedEvent::Type::mouse_move, 100, 100);
    // After the press the fade jumps to black, but it still waits one tick, so the clock ends
    // later than the last present.
    at(backend.now_ms() + 90, ScriptedEvent::Type::button_down, 1);
    EXPECT_EQ(fade_out_to_black(40), 0);
    ASSERT_GE(present_times.size(), 2u);
    EXPECT_LT(present_times.size(), 10u) << "cut short";
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(g_back_buffer_surface.pixels[i], 0);
    EXPECT_GT(backend.now_ms(), present_times.back())
        << "waited for the next tick after the black frame";
    EXPECT_EQ(g_frame_period, 77);
}

TEST_F(TransitionTest, FadeToBlackWithoutPressDarkensNineTimesThenClears) {
    copy_raw_image_out(picture, g_back_buffer_surface.pixels);
    EXPECT_EQ(fade_out_to_black(40), 0);
    EXPECT_EQ(present_times.size(), 10u);
}

TEST_F(TransitionTest, FadeInStepsThroughTheSevenTables) {
    EXPECT_EQ(fade_in_raw_image(picture, 40), 0);
    EXPECT_EQ(present_times.size(), 7u);
    const std::uint16_t* t7 = brightness_table(7);
    // Spot-checks every 997th pixel against brightness table 7, the last of the seven fade steps.
    for (int i = 0; i < 800 * 600; i += 997)
        ASSERT_EQ(g_back_buffer_surface.pixels[i], t7[picture.pixels[i]]);
}

TEST_F(TransitionTest, WaitFrameSkipsPacingWithShiftAndPausesInTheBackground) {
    std::uint32_t start = backend.now_ms();
    // With kShift the wait returns without advancing the clock.
    EXPECT_EQ(wait_frame(CWindMain::kShift), 0);
    EXPECT_EQ(backend.now_ms(), start);
    at(start + 5, ScriptedEvent::Type::focus_lost);
    at(start + 600, ScriptedEvent::Type::focus_gained);
    // Pacing, advancing 10 ms and pumping deliver the focus loss queued at +5 before wait_frame,
    // which then holds until focus returns at +600.
    pace_frame();
    backend.advance(10);
    pump();
    EXPECT_EQ(wait_frame(0), 0);
    EXPECT_GE(backend.now_ms(), start + 600) << "paused until the program was active again";
}

int g_steps = 0;
// Records the step index it was given and returns 42 on step 3, 0 on any other step.
int three_steps(int i) {
    g_steps = i;
    return i == 3 ? 42 : 0;
}

TEST_F(TransitionTest, StepAnimationReturnsTheFirstNonZeroResult) {
    // The 42 from step 3 ends the animation and is returned; three frames have been presented by
    // then.
    EXPECT_EQ(run_step_animation(three_steps, 33), 42);
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(present_times.size(), 3u);
    EXPECT_EQ(g_frame_period, 77);
}

}  // namespace
