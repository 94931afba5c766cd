// The frame drawing routines against a plain reference over random frames and every clip edge,
// and the edge blending and shading special cases.
#include "render/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "render/v12_test_builder.h"

namespace {

// The four routines under test; the parameter picks both the routine that draw() calls and the
// pixel rule that reference_draw applies, and its value also goes into the per-mode seed.
enum class Mode { copy, smooth, shade, additive };

// Gives each instantiated test its name suffix; "?" is reached only for a value outside the four
// enumerators.
std::string mode_name(Mode m) {
    switch (m) {
        case Mode::copy:
            return "copy";
        case Mode::smooth:
            return "smooth";
        case Mode::shade:
            return "shade";
        case Mode::additive:
            return "additive";
    }
    return "?";
}

// Takes the 5-bit red level from bits 10 to 14 of an RGB555 pixel and scales it to 0..248, so
// 0x7C00 gives 31 << 3 = 248; the low three bits are always zero.
std::uint32_t r8(std::uint32_t p) {
    return ((p >> 10) & 31) << 3;
}
std::uint32_t g8(std::uint32_t p) {
    return ((p >> 5) & 31) << 3;
}
std::uint32_t b8(std::uint32_t p) {
    return (p & 31) << 3;
}
// Undoes r8, g8 and b8 by dropping the low three bits of each channel, so pack(r8(p), g8(p),
// b8(p)) equals p with bit 15 cleared.
std::uint16_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// A half-open rectangle: the right and bottom edges are excluded, and a width or height of 0
// contains no pixel.
struct Clip {
    int x, y, width, height;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// Pixel by pixel from the frame model: no row decoding, no column arithmetic shared with the
// code under test.
void reference_draw(const v12test::Frame& f, const std::uint16_t* palette,
                    std::vector<std::uint16_t>& target, int target_width, const Clip& clip, int x,
                    int y, Mode mode, const std::uint16_t* table) {
    // Only stored rows are walked, so row r lands at y + top + r and the bottom margin never
    // enters the sum.
    for (std::size_t r = 0; r < f.rows.size(); ++r) {
        const int ty = y + f.top + static_cast<int>(r);
        for (const v12test::Run& run : f.rows[r].runs) {
            // Collects the run positions inside the clip first, because the smooth rule blends the
            // first and last visible pixels, not the run's own ends when the clip cuts it.
            std::vector<int> visible;
            for (int i = 0; i < static_cast<int>(run.indices.size()); ++i) {
                if (clip.contains(x + run.start + i, ty)) visible.push_back(i);
            }
            for (int i : visible) {
                std::uint16_t& d =
                    target[static_cast<std::size_t>(ty) * target_width + x + run.start + i];
                const std::uint16_t s = palette[run.indices[i]];
                // A run with a single visible pixel is both front and back, so that pixel is
                // blended too.
                const bool end = i == visible.front() || i == visible.back();
                switch (mode) {
                    case Mode::copy:
                        d = s;
                        break;
                    case Mode::smooth:
                        // Weights 102/256 for the target and 154/256 for the source; pure red 248
                        // over black gives 248 * 154 >> 8 = 149, which packs to level 18.
                        d = end ? pack(((r8(d) * 102) >> 8) + ((r8(s) * 154) >> 8),
                                       ((g8(d) * 102) >> 8) + ((g8(s) * 154) >> 8),
                                       ((b8(d) * 102) >> 8) + ((b8(s) * 154) >> 8))
                                : s;
                        break;
                    case Mode::shade:
                        // Shade ignores the frame's colours and replaces each covered target pixel
                        // by the table entry at its own value; random_target keeps values below
                        // 32768 so this stays inside table_.
                        d = table[d];
                        break;
                    case Mode::additive:
                        // Adds each channel and saturates at 248, the largest 8-bit value of a
                        // 5-bit level, so 200 + 100 gives 248, which is level 31.
                        d = pack(std::min(r8(d) + r8(s), 248u), std::min(g8(d) + g8(s), 248u),
                                 std::min(b8(d) + b8(s), 248u));
                        break;
                }
            }
        }
    }
}

// Builds a frame model with random size and margins; top is at most height - 1 and bottom at most
// height - 1 - top, so there is always at least one stored row.
v12test::Frame random_frame(std::mt19937& rng, int max_width, int max_height) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    v12test::Frame f;
    f.width = static_cast<std::uint16_t>(pick(1, max_width));
    f.height = static_cast<std::uint16_t>(pick(1, max_height));
    f.palette = static_cast<std::uint16_t>(pick(0, 1));
    f.top = static_cast<std::uint8_t>(pick(0, f.height - 1));
    f.bottom = static_cast<std::uint8_t>(pick(0, f.height - 1 - f.top));
    const int rows = f.height - f.top - f.bottom;
    for (int r = 0; r < rows; ++r) {
        v12test::Row row;
        // About one row in seven is marked zero-length and gets no runs.
        if (pick(0, 6) == 0) {
            row.zero_length = true;
        } else {
            // The first run starts at column 0 to 3, and each length is cut so that no run passes
            // the frame width.
            int col = pick(0, 3);
            while (col < f.width) {
                const int length = std::min(pick(1, 12), f.width - col);
                v12test::Run run;
                run.start = static_cast<std::uint16_t>(col);
                for (int i = 0; i < length; ++i)
                    run.indices.push_back(static_cast<std::uint8_t>(pick(0, 255)));
                row.runs.push_back(run);
                col += length + pick(0, 3);  // a gap of 0 puts two runs side by side
            }
            // Only rows that have runs can omit the last skip, about one time in three.
            row.omit_last_skip = !row.runs.empty() && pick(0, 2) == 0;
        }
        f.rows.push_back(row);
    }
    return f;
}

// 768 random bytes, three for each of 256 palette entries.
std::vector<std::uint8_t> random_palette(std::mt19937& rng) {
    std::vector<std::uint8_t> p(768);
    for (auto& b : p) b = static_cast<std::uint8_t>(rng());
    return p;
}

class FrameRoutines : public ::testing::TestWithParam<Mode> {
  protected:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 24;

    // Seeding with the mode makes every run reproducible while giving each mode different frames.
    void SetUp() override {
        rng_.seed(20240611u + static_cast<unsigned>(GetParam()));
        // One random RGB555 entry for each of the 32768 colours that a masked target pixel can
        // hold.
        table_.resize(32768);
        for (auto& e : table_) e = static_cast<std::uint16_t>(rng_() & 0x7FFF);
    }

    // Only the position and size of the clip surface are set, because the routines read just those
    // fields from it.
    void draw(const CV12HF& image, std::uint32_t n, std::vector<std::uint16_t>& pixels,
              const Clip& c, int x, int y) const {
        Surface target;
        target.pixels = pixels.data();
        target.width = kWidth;
        target.height = kHeight;
        Surface clip;
        clip.x = c.x;
        clip.y = c.y;
        clip.width = c.width;
        clip.height = c.height;
        switch (GetParam()) {
            case Mode::copy:
                draw_frame(image, n, target, clip, x, y);
                break;
            case Mode::smooth:
                draw_frame_smooth(image, n, target, clip, x, y);
                break;
            // shade_frame takes no frame number, so n does not reach it.
            case Mode::shade:
                shade_frame(image, target, clip, x, y, table_.data());
                break;
            case Mode::additive:
                draw_frame_additive(image, n, target, clip, x, y);
                break;
        }
    }

    std::vector<std::uint16_t> random_target() {
        std::vector<std::uint16_t> t(kWidth * kHeight);
        for (auto& p : t) p = static_cast<std::uint16_t>(rng_() & 0x7FFF);
        return t;
    }

    // Draws frame n of the frames at (x, y) and compares the whole target with the reference.
    void check(const CV12HF& image, const std::vector<v12test::Frame>& frames, std::uint32_t n,
               const Clip& clip, int x, int y) {
        // Shade has no frame argument, so the reference must also use frame 0.
        if (GetParam() == Mode::shade) n = 0;
        std::vector<std::uint16_t> actual = random_target();
        // The reference starts from the same random target, so pixels the routine must leave alone
        // are compared as well.
        std::vector<std::uint16_t> expected = actual;
        draw(image, n, actual, clip, x, y);
        const v12test::Frame& f = frames[n];
        // Each frame's palette number selects one block of 256 converted colours from the loaded
        // image.
        reference_draw(f, image.rgb555.get() + 256 * f.palette, expected, kWidth, clip, x, y,
                       GetParam(), table_.data());
        ASSERT_EQ(actual, expected)
            << "frame " << f.width << "x" << f.height << " T " << int(f.top) << " B "
            << int(f.bottom) << " at " << x << "," << y << " clip " << clip.x << "," << clip.y
            << " " << clip.width << "x" << clip.height;
    }

    std::mt19937 rng_;
    std::vector<std::uint16_t> table_;
};

TEST_P(FrameRoutines, MatchTheReferenceOverRandomFramesAndClips) {
    auto pick = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); };
    // 300 rounds of three random frames up to 20 x 12; the positions from -16 to kWidth + 2 let
    // frames hang off every side of the target or miss it entirely.
    for (int round = 0; round < 300; ++round) {
        std::vector<v12test::Frame> frames;
        for (int i = 0; i < 3; ++i) frames.push_back(random_frame(rng_, 20, 12));
        CV12HF image;
        ASSERT_EQ(v12test::load(
                      image, v12test::build({random_palette(rng_), random_palette(rng_)}, frames)),
                  0);
        for (int draw = 0; draw < 10; ++draw) {
            Clip clip{pick(0, kWidth - 1), pick(0, kHeight - 1), 0, 0};
            // Width and height are drawn from what remains after the corner, so the clip stays
            // inside the target but may be empty.
            clip.width = pick(0, kWidth - clip.x);
            clip.height = pick(0, kHeight - clip.y);
            // Every round's first draw uses the whole target as the clip.
            if (draw == 0) clip = {0, 0, kWidth, kHeight};
            check(image, frames, static_cast<std::uint32_t>(pick(0, 2)), clip,
                  pick(-16, kWidth + 2), pick(-14, kHeight + 2));
        }
    }
}

TEST_P(FrameRoutines, MatchTheReferenceAtEveryPositionAcrossTheClipEdges) {
    std::vector<v12test::Frame> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(random_frame(rng_, 9, 8));
    CV12HF image;
    ASSERT_EQ(
        v12test::load(image, v12test::build({random_palette(rng_), random_palette(rng_)}, frames)),
        0);
    const Clip clip{5, 4, 12, 9};
    for (std::uint32_t n = 0; n < frames.size(); ++n) {
        // Frames are at most 9 x 8, so starting 9 rows above the clip and 10 columns left of it
        // covers every position from fully outside through every partial overlap to fully past the
        // far edge.
        for (int y = clip.y - 9; y <= clip.y + clip.height; ++y) {
            for (int x = clip.x - 10; x <= clip.x + clip.width; ++x)
                check(image, frames, n, clip, x, y);
        }
    }
}

TEST_P(FrameRoutines, DrawNothingForMissingFramesEmptyFramesOrUnloadedImages) {
    // With top equal to height every row falls in the margin, so the image stores no rows for this
    // frame.
    v12test::Frame empty;  // T = H: no stored rows
    empty.width = 4;
    empty.height = 3;
    empty.top = 3;
    v12test::Frame solid;
    solid.width = 2;
    solid.height = 1;
    solid.rows.push_back({{{0, {1, 2}}}, false, false});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({random_palette(rng_)}, {empty, solid})), 0);
    const Clip all{0, 0, kWidth, kHeight};
    std::vector<std::uint16_t> pixels = random_target();
    const std::vector<std::uint16_t> before = pixels;
    if (GetParam() != Mode::shade) {
        // The image holds two frames, so n = 2 is one past the last one.
        draw(image, 2, pixels, all, 0, 0);  // frame number equal to the count
        EXPECT_EQ(pixels, before);
    }
    // Frame 0 is the empty frame, which must leave every pixel as it was.
    draw(image, 0, pixels, all, 0, 0);
    EXPECT_EQ(pixels, before);
    // A default-constructed image that was never loaded.
    CV12HF unloaded;
    draw(unloaded, 0, pixels, all, 0, 0);
    EXPECT_EQ(pixels, before);
}

INSTANTIATE_TEST_SUITE_P(AllFour, FrameRoutines,
                         ::testing::Values(Mode::copy, Mode::smooth, Mode::shade, Mode::additive),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return mode_name(info.param);
                         });

TEST(DrawFrameSmooth, BlendsThePixelAtTheClipEdgeOfACutRun) {
    std::vector<std::uint8_t> palette(768, 0);
    palette[3] = 248;  // index 1: pure red
    v12test::Frame f;
    f.width = 6;
    f.height = 1;
    f.rows.push_back({{{0, {1, 1, 1, 1, 1, 1}}}, false, false});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({palette}, {f})), 0);
    std::vector<std::uint16_t> pixels(8, 0x001F);  // blue
    Surface target;
    target.pixels = pixels.data();
    target.width = 8;
    target.height = 1;
    Surface clip = target;
    // At x = -3 the first three pixels of the run are clipped away; run pixels 3 to 5 land on
    // target pixels 0 to 2, so both of those ends are blended and pixel 1 is copied.
    draw_frame_smooth(image, 0, target, clip, -3, 0);
    const std::uint16_t blended = (18 << 10) | 12;  // red 248 * 154 >> 8 = 149 -> 18; blue 98 -> 12
    EXPECT_EQ(pixels[0], blended);
    EXPECT_EQ(pixels[1], 0x7C00);
    EXPECT_EQ(pixels[2], blended);
    EXPECT_EQ(pixels[3], 0x001F);
}

TEST(ShadeFrame, IgnoresBit15OfTheTargetPixel) {
    // Pixels copied from picture files may carry bit 15; the table must be indexed by the colour
    // alone. The entries past the 32768 of a real table hold a marker that must never appear.
    std::vector<std::uint16_t> table(65536, 0x7FFF);
    // Each real entry holds its index halved, so the expected results can be read straight from
    // the pixel values.
    for (std::uint32_t i = 0; i < 32768; ++i) table[i] = static_cast<std::uint16_t>(i >> 1);
    v12test::Frame f;
    f.width = 3;
    f.height = 1;
    f.rows.push_back({{{0, {1, 1, 1}}}, false, false});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({std::vector<std::uint8_t>(768, 8)}, {f})), 0);
    // The fourth pixel lies past the 3-wide frame and keeps bit 15.
    std::vector<std::uint16_t> pixels = {0x8000 | 0x1234, 0x1234, 0x8000 | 0x7FFF, 0x8000 | 0x0042};
    Surface target;
    target.pixels = pixels.data();
    target.width = 4;
    target.height = 1;
    shade_frame(image, target, target, 0, 0, table.data());
    EXPECT_EQ(pixels[0], 0x1234 >> 1);
    EXPECT_EQ(pixels[1], 0x1234 >> 1);
    EXPECT_EQ(pixels[2], 0x7FFF >> 1);
    EXPECT_EQ(pixels[3], 0x8000 | 0x0042) << "outside the frame";
}

}  // namespace
