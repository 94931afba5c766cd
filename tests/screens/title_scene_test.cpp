// The title scene: the score text, the hold rhythm between pictures, the work image after each
// transition, the headline, and a frame against its golden picture.
#include "screens/title_scene.h"

#include <cstring>

#include "host/sjis.h"
#include "render/blit.h"
#include "render/scene_images.h"
#include "support/golden.h"
#include "support/screen_fixture.h"
#include "text/bitmap_font.h"

namespace {

TEST(ScoreText, RatioIsCutToTwoDecimalsAndRepeatsItsWholePart) {
    struct Case {
        std::uint32_t count;
        const char* ratio;
        const char* copies;
    };
    const Case cases[] = {{119, "0.99倍", "つまり、0個"},       {120, "1.00倍", "つまり、1個"},
                          {121, "1.00倍", "つまり、1個"},       {600, "5.00倍", "つまり、5個"},
                          {12345, "102.87倍", "つまり、102個"}, {0, "0.00倍", "つまり、0個"}};
    for (const Case& c : cases) {
        char text[1024];
        format_score_text(c.count, text, sizeof text);
        std::string utf8 = host::cp932_to_utf8(text);
        std::string expected = "測定スコア＝" + std::to_string(c.count) +
                               "\nあなたのパソコンは、必要スペックの " + std::string(c.ratio) +
                               " の性能です！\n\n" + c.copies +
                               "のテスカーンを同時に遊べるかもしれません";
        EXPECT_EQ(utf8, expected) << c.count;
    }
}

class TitleFrameTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_EQ(load_title_assets(), 0);
        RawImage& work = g_scene_raw_images[3];
        ASSERT_EQ(allocate_raw_image(work, 800, 600), 0);
        copy_raw_image_in(work, g_scene_raw_images[0].pixels);
        g_screen_state.title = TitleAnimation{0, 0, 0, 1};
    }
};

TEST_F(TitleFrameTest, HoldRhythmAlternatesBetweenThePictures) {
    // Frames 0-16: the nine steps of picture 0, a hold after each of the first eight; frame 17
    // applies step 0 of picture 1; then 36-frame cycles of 18 frames each way.
    struct Expect {
        int frame;
        TitleAnimation after;
    };
    const Expect checkpoints[] = {
        {0, {0, 1, 1, 1}},   {1, {0, 1, 0, 1}},   {16, {1, 0, 0, 1}}, {17, {1, 1, 1, 1}},
        {33, {0, 0, 1, -1}}, {34, {0, 0, 0, -1}}, {51, {1, 0, 1, 1}}, {52, {1, 0, 0, 1}},
    };
    int frame = 0;
    for (const Expect& e : checkpoints) {
        for (; frame <= e.frame; ++frame) draw_title_frame();
        const TitleAnimation& a = g_screen_state.title;
        EXPECT_EQ(a.picture, e.after.picture) << "after frame " << e.frame;
        EXPECT_EQ(a.step, e.after.step) << "after frame " << e.frame;
        EXPECT_EQ(a.hold, e.after.hold) << "after frame " << e.frame;
        EXPECT_EQ(a.direction, e.after.direction) << "after frame " << e.frame;
    }
}

TEST_F(TitleFrameTest, WorkImageBecomesEachPictureAfterItsNineSteps) {
    const std::size_t bytes = 800 * 600 * 2;
    for (int f = 0; f < 17; ++f) draw_title_frame();
    EXPECT_EQ(std::memcmp(g_scene_raw_images[3].pixels, g_scene_raw_images[0].pixels, bytes), 0);
    for (int f = 17; f < 35; ++f) draw_title_frame();
    EXPECT_EQ(std::memcmp(g_scene_raw_images[3].pixels, g_scene_raw_images[1].pixels, bytes), 0);
}

TEST_F(TitleFrameTest, ScreenIsTheWorkImageWithTheHeadlineFrom324By60) {
    for (int f = 0; f < 20; ++f) draw_title_frame();
    // The expected screen: the work image, and each character's 20 x 20 cell of the large
    // font's sheet (code c at column c / 1500, row c % 1500) placed at the pen, the pen moving
    // on by the character's advance; a space only advances, by 8.
    std::vector<std::uint16_t> expected(g_scene_raw_images[3].pixels,
                                        g_scene_raw_images[3].pixels + 800 * 600);
    Surface screen{expected.data(), 0, 0, 800, 600, 1600};
    const auto* p =
        reinterpret_cast<const unsigned char*>(host::sjis("【 公式ベンチマークテスト 】"));
    int x = 324;
    int drawn = 0;
    for (; *p != 0; ++p) {
        if (*p == ' ') {
            x += 8;
            continue;
        }
        const int code = p[0] | (p[1] << 8);
        ++p;
        Surface cell{expected.data(), x, 60, 20, 20, 1600};
        draw_frame(g_large_font.glyphs, 0, screen, cell, x - 20 * (code / 1500),
                   60 - 20 * (code % 1500));
        x += g_large_font.advances[code];
        ++drawn;
    }
    ASSERT_EQ(drawn, 13);
    for (int i = 0; i < 800 * 600; ++i) {
        ASSERT_EQ(g_back_buffer_surface.pixels[i], expected[i])
            << "pixel (" << i % 800 << ", " << i / 800 << ")";
    }
    EXPECT_NE(std::memcmp(expected.data() + 60 * 800, g_scene_raw_images[3].pixels + 60 * 800,
                          20 * 800 * 2),
              0)
        << "the headline has ink";
}

TEST_F(TitleFrameTest, FrameHalfwayIntoTheSecondPictureMatchesTheGoldenPicture) {
    // Frames 0-16 dissolve picture 0 into itself; frames 17, 19, 21, 23 and 25 apply steps 0-4
    // of picture 1. The region holds the headline and the sky and minaret around it, where the
    // two pictures differ. The headline's glyphs come from a system face at build time: its box
    // is left out (its place is checked exactly above).
    for (int f = 0; f < 26; ++f) draw_title_frame();
    const int end = draw_large_line();
    golden::Picture p = golden::crop(g_back_buffer_surface.pixels, 800, {300, 44, 260, 120});
    p.leave_out({324, 60, end - 324, kLargeCellSize});
    golden::expect_matches("title_frame", p);
}

TEST_F(TitleFrameTest, LoadingTitleAssetsTwiceReloadsTheSameSlots) {
    std::uint64_t sum = 0;
    for (int i = 0; i < 800 * 600; ++i) sum += g_scene_raw_images[1].pixels[i];
    ASSERT_EQ(load_title_assets(), 0);
    std::uint64_t again = 0;
    for (int i = 0; i < 800 * 600; ++i) again += g_scene_raw_images[1].pixels[i];
    EXPECT_EQ(sum, again);
    EXPECT_EQ(g_scene_raw_images[3].pixels, nullptr) << "the scene's images are released first";
    EXPECT_TRUE(g_scene_image.loaded());
}

}  // namespace
