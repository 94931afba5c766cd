// The transitions (blinds, fade to black, fade in, step animation): their frames, what a press
// or a quit does mid-way, pacing, and the golden pictures.
#include "screens/transitions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/pixel_math.h"
#include "support/golden.h"
#include "support/program_fixture.h"

namespace {

using namespace host;

// Each test starts with the main window and brightness tables built, an 800 x 600 picture of mixed
// 15-bit values, every present logged by backend time (and copied when keep_frames is set), and
// g_frame_period at 77 so a test can check a transition leaves it there.
class TransitionTest : public ProgramFixture {
  protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        create_main_window();
        build_brightness_tables();
        ASSERT_EQ(allocate_raw_image(picture, 800, 600), 0);
        // The mask keeps each value within 15 bits with the top bit clear; for i = 1000, 37000 &
        // 0x7FFF gives 4232.
        for (int i = 0; i < 800 * 600; ++i)
            picture.pixels[i] = static_cast<std::uint16_t>((i * 37) & 0x7FFF);
        // A frame is copied only when keep_frames is set, as each copy holds 480000 values.
        backend.on_present = [this](const std::uint16_t* pixels, int width, int height) {
            present_times.push_back(backend.now_ms());
            if (keep_frames) frames.emplace_back(pixels, pixels + width * height);
        };
        g_frame_period = 77;
    }
    // Schedules a scripted event at absolute backend time t; a and b carry the type's arguments,
    // such as a point for mouse_move or a button for button_down.
    void at(std::uint32_t t, ScriptedEvent::Type type, int a = 0, int b = 0) {
        backend.add_event({t, type, a, b});
    }
    bool screen_equals_picture() const {
        // 800 x 600 pixels of two bytes each: the whole back buffer, compared byte for byte.
        return std::memcmp(g_back_buffer_surface.pixels, picture.pixels, 800 * 600 * 2) == 0;
    }

    // Paints the picture in rows alternating between two grey levels (5-bit channel values).
    void paint_rows(int even_level, int odd_level) {
        for (int y = 0; y < 600; ++y) {
            const int level = y % 2 == 0 ? even_level : odd_level;
            std::fill(picture.pixels + y * 800, picture.pixels + (y + 1) * 800, grey(level));
        }
    }
    // 0x0421 puts the same 5-bit level at bits 0, 5 and 10, so 31 gives 0x7FFF and 16 gives
    // 0x4210.
    static std::uint16_t grey(int level) { return static_cast<std::uint16_t>(level * 0x0421); }

    RawImage picture;
    std::vector<std::uint32_t> present_times;
    bool keep_frames = false;
    std::vector<std::vector<std::uint16_t>> frames;
};

// Every pixel of a presented frame against the grey level expected on its row; names the first
// pixel that differs.
template <class LevelOfRow>
void expect_rows(const std::vector<std::uint16_t>& frame, std::size_t index, LevelOfRow level_of) {
    // An ASSERT here returns only from this helper, so a frame reports just its first differing
    // pixel.
    ASSERT_EQ(frame.size(), 800u * 600u);
    for (int y = 0; y < 600; ++y) {
        const auto expected = static_cast<std::uint16_t>(level_of(y) * 0x0421);
        for (int x = 0; x < 800; ++x) {
            ASSERT_EQ(frame[y * 800 + x], expected)
                << "frame " << index << " pixel (" << x << ", " << y << ")";
        }
    }
}

// Rows of a 10-row band are copied in frames 4 to 13, giving 60 bands over 600 rows and 14
// presents.
TEST_F(TransitionTest, BlindsDrawSixtyBandsInFourteenFramesAndEndWithThePicture) {
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), 0);
    EXPECT_EQ(present_times.size(), 14u);
    EXPECT_TRUE(screen_equals_picture());
    EXPECT_EQ(g_frame_period, 77);
}

TEST_F(TransitionTest, BlindsBlendEachRowFourTimesBeforeCopyingIt) {
    // White over black: a row k of its band (k = row % 10) is copied in frame k + 4 and blended
    // a quarter towards white in each of the four frames before; 5-bit levels after n blends.
    const int blended[5] = {0, 7, 13, 17, 20};
    paint_rows(31, 31);
    // A black back buffer makes the blends start from level 0.
    std::fill(g_back_buffer_surface.pixels, g_back_buffer_surface.pixels + 800 * 600, 0);
    keep_frames = true;
    ASSERT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), 0);
    ASSERT_EQ(frames.size(), 14u);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int i = static_cast<int>(f) - 4;
        expect_rows(frames[f], f, [&](int y) {
            const int k = y % 10;
            if (k <= i) return 31;
            // The index is f - k + 1, the number of blends row k has had by frame f; frame 0 gives
            // row 0 index 1 (level 7) and row 1 index 0 (level 0).
            return blended[std::clamp(i - k + 5, 0, 4)];
        });
    }
}

TEST_F(TransitionTest, QuitDuringBlindsReturnsMinusOneWithThePeriodRestored) {
    at(backend.now_ms() + 200, ScriptedEvent::Type::close);
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), -1);
    EXPECT_EQ(g_frame_period, 77);
    // The close at +200 ms ends blinds_in before all 14 frames.
    EXPECT_LT(present_times.size(), 14u);
}

TEST_F(TransitionTest, MousePressDuringBlindsShowsTheWholePicture) {
    at(backend.now_ms() + 10, ScriptedEvent::Type::mouse_move, 100, 100);
    at(backend.now_ms() + 120, ScriptedEvent::Type::button_down, 1);
    EXPECT_EQ(blinds_in(surface_of_raw_image(picture), 0.25f, 50), 0);
    EXPECT_LT(present_times.size(), 14u);
    EXPECT_TRUE(screen_equals_picture());
}

TEST_F(TransitionTest, PressDuringFadeToBlackJumpsToBlackAndStillWaitsOneTick) {
    copy_raw_image_out(picture, g_back_buffer_surface.pixels);
    at(backend.now_ms() + 10, ScriptedEvent::Type::mouse_move, 100, 100);
    at(backend.now_ms() + 90, ScriptedEvent::Type::button_down, 1);
    EXPECT_EQ(fade_out_to_black(40), 0);
    ASSERT_GE(present_times.size(), 2u);
    // At least two presents and fewer than the ten of a full fade show the press cut the fade
    // short.
    EXPECT_LT(present_times.size(), 10u) << "cut short";
    for (int i = 0; i < 800 * 600; ++i) ASSERT_EQ(g_back_buffer_surface.pixels[i], 0);
    // A clock past the last present shows a wait still came after the black frame.
    EXPECT_GT(backend.now_ms(), present_times.back())
        << "waited for the next tick after the black frame";
    EXPECT_EQ(g_frame_period, 77);
}

TEST_F(TransitionTest, FadeToBlackDarkensBySixEighthsNineTimesThenClears) {
    // 5-bit levels of white and of mid grey after each darkening step, truncated every step.
    const int white[9] = {23, 17, 12, 9, 6, 4, 3, 2, 1};
    // Mid grey 16 falls to 12, 9, 6, 4, 3, 2, 1, then 1 times 0.75 truncates to 0.
    const int grey_row[9] = {12, 9, 6, 4, 3, 2, 1, 0, 0};
    paint_rows(31, 16);
    copy_raw_image_out(picture, g_back_buffer_surface.pixels);
    keep_frames = true;
    EXPECT_EQ(fade_out_to_black(40), 0);
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t f = 0; f < 9; ++f)
        expect_rows(frames[f], f, [&](int y) { return y % 2 == 0 ? white[f] : grey_row[f]; });
    // The tenth frame clears the screen to black after the nine darkening steps.
    expect_rows(frames[9], 9, [](int) { return 0; });
}

TEST_F(TransitionTest, FadeInStepsThroughTheSevenTables) {
    // Step k shows the picture at k/8: white 31 -> 31k/8, grey 16 -> 2k, truncated.
    const int white[7] = {3, 7, 11, 15, 19, 23, 27};
    paint_rows(31, 16);
    keep_frames = true;
    EXPECT_EQ(fade_in_raw_image(picture, 40), 0);
    ASSERT_EQ(frames.size(), 7u);
    for (std::size_t f = 0; f < 7; ++f) {
        const int k = static_cast<int>(f) + 1;
        expect_rows(frames[f], f, [&](int y) { return y % 2 == 0 ? white[f] : 2 * k; });
    }
}

// Two patterns in which every 5-bit level of every channel occurs within 32 x 32 pixels.
std::uint16_t pattern_a(int x, int y) {
    // Red is (x + y) % 32 at bit 10, green y % 32 at bit 5, blue x % 32 at bit 0.
    return static_cast<std::uint16_t>((((x + y) % 32) << 10) | ((y % 32) << 5) | (x % 32));
}
std::uint16_t pattern_b(int x, int y) {
    return static_cast<std::uint16_t>(((31 - x % 32) << 10) | (((x + 2 * y) % 32) << 5) |
                                      (31 - y % 32));
}
void paint(std::uint16_t* pixels, std::uint16_t (*pattern)(int, int)) {
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) pixels[y * 800 + x] = pattern(x, y);
    }
}

// The top-left and bottom-right corners of each presented frame, frames left to right.
constexpr int kCornerWidth = 32;
// The crops at (0, 0) and (768, 560), each 32 x 40, reach the right and bottom edges, since 768 +
// 32 = 800 and 560 + 40 = 600.
golden::Picture corners_of(const std::vector<std::vector<std::uint16_t>>& frames) {
    std::vector<golden::Picture> tiles;
    for (const auto& f : frames) {
        tiles.push_back(golden::stack({golden::crop(f.data(), 800, {0, 0, kCornerWidth, 40}),
                                       golden::crop(f.data(), 800, {768, 560, kCornerWidth, 40})}));
    }
    return golden::tile(tiles);
}

TEST_F(TransitionTest, PresentedFramesMatchTheGoldenPictures) {
    struct Case {
        const char* name;
        std::size_t frames;
        // A plain function pointer, so only captureless lambdas fit.
        int (*run)(RawImage& picture);
    };
    const Case cases[] = {
        {"blinds_frames", 14,
         [](RawImage& p) {
             // Blinds start from a pattern_b back buffer, so each blended pixel mixes two
             // different patterns.
             paint(g_back_buffer_surface.pixels, pattern_b);
             return blinds_in(surface_of_raw_image(p), 0.25f, 50);
         }},
        {"fade_in_frames", 7, [](RawImage& p) { return fade_in_raw_image(p, 40); }},
        {"fade_out_frames", 10,
         [](RawImage&) {
             paint(g_back_buffer_surface.pixels, pattern_a);
             return fade_out_to_black(40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paint(picture.pixels, pattern_a);
        // frames lives in the fixture and would carry the previous case's frames.
        frames.clear();
        keep_frames = true;
        ASSERT_EQ(c.run(picture), 0);
        ASSERT_EQ(frames.size(), c.frames);
        golden::expect_matches(c.name, corners_of(frames));
    }
}

TEST_F(TransitionTest, WaitFrameSkipsPacingWithShiftAndPausesInTheBackground) {
    std::uint32_t start = backend.now_ms();
    // With kShift, wait_frame returns without advancing the clock.
    EXPECT_EQ(wait_frame(CWindMain::kShift), 0);
    EXPECT_EQ(backend.now_ms(), start);
    at(start + 5, ScriptedEvent::Type::focus_lost);
    at(start + 600, ScriptedEvent::Type::focus_gained);
    pace_frame();
    backend.advance(10);
    // After 10 ms the pump handles the focus loss at +5, so the next wait_frame must pause until
    // focus returns at +600.
    pump();
    EXPECT_EQ(wait_frame(0), 0);
    EXPECT_GE(backend.now_ms(), start + 600) << "paused until the program was active again";
}

int g_steps = 0;
// Records the last step index; the step given 3 ends the animation by returning 42.
int three_steps(int i) {
    g_steps = i;
    return i == 3 ? 42 : 0;
}

TEST_F(TransitionTest, StepAnimationReturnsTheFirstNonZeroResult) {
    // The first non-zero step result is returned as it is, and three frames are presented by then.
    EXPECT_EQ(run_step_animation(three_steps, 33), 42);
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(present_times.size(), 3u);
    EXPECT_EQ(g_frame_period, 77);
}

}  // namespace
