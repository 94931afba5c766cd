// Rectangle operations on 16-bit surfaces: blended fills and outlines, black fills, raw-image
// copies keyed and blended, and table mapping, each with its clipping.
#include "render/rect_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/back_buffer.h"
#include "render/pixel_math.h"

namespace {

// A small target with every pixel distinct, so any stray write shows.
struct Picture {
    int width, height;
    std::vector<std::uint16_t> pixels;
    // Steps of 37, masked to 15 bits, keep every pixel distinct below 32768 entries and keep bit
    // 15 clear.
    Picture(int w, int h, std::uint16_t base = 0x0421) : width(w), height(h), pixels(w * h) {
        for (int i = 0; i < w * h; ++i)
            pixels[i] = static_cast<std::uint16_t>((base + 37 * i) & 0x7FFF);
    }
    Surface surface() {
        Surface s;
        s.pixels = pixels.data();
        s.width = width;
        s.height = height;
        // Rows are packed with no padding, two bytes per pixel.
        s.pitch = static_cast<std::uint32_t>(width * 2);
        return s;
    }
    std::uint16_t& at(int x, int y) { return pixels[y * width + x]; }
};

std::uint16_t blend_expected(std::uint16_t d, std::uint32_t e, std::uint8_t r, std::uint8_t g,
                             std::uint8_t b) {
    // e is the destination's weight and v the colour's. Each product is shifted right by 8 on its
    // own before the sum is cut back to five bits.
    const std::uint32_t v = 256 - e;
    const std::uint32_t red = ((((d >> 10) & 31) << 3) * e >> 8) + ((r * v) >> 8);
    const std::uint32_t green = ((((d >> 5) & 31) << 3) * e >> 8) + ((g * v) >> 8);
    const std::uint32_t blue = (((d & 31) << 3) * e >> 8) + ((b * v) >> 8);
    return static_cast<std::uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

TEST(RectBlendWeight, TruncatesOneMinusOpacityTimes256) {
    const struct {
        float opacity;
        std::uint16_t e;
    } cases[] = {{0.9f, 25},  {0.5f, 128}, {0.34f, 168}, {0.6f, 102},
                 {0.3f, 179}, {1.0f, 0},   {0.0f, 256}};
    // e is (1 - opacity) * 256, truncated. 0.34 gives 0.66 * 256 = 168.96, which becomes 168, and
    // 0.9 gives 25.6, which becomes 25.
    for (const auto& c : cases) EXPECT_EQ(rect_blend_weight(c.opacity), c.e) << c.opacity;
}

TEST(FillRectBlend, OpacityOneGivesTheColourAndZeroOnlyClearsBit15) {
    Picture p(6, 4);
    p.at(2, 1) |= 0x8000;
    const Picture before = p;
    // Opacity 1 gives weight 0, so only the colour counts. 255, 130 and 7 in five bits are 31, 16
    // and 0, which is 0x7E00. The pixel with bit 15 set gets the same value.
    fill_rect_blend(p.surface(), 1, 1, 3, 2, 255, 130, 7, 1.0f);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(p.at(x, y), inside ? 0x7E00 : before.pixels[y * 6 + x]) << x << "," << y;
        }
    }
    Picture q(6, 4);
    q.at(2, 1) |= 0x8000;
    // Opacity 0 keeps every destination channel, but the rebuilt pixel carries no bit 15. The
    // marked pixel therefore matches a fresh Picture's.
    fill_rect_blend(q.surface(), 0, 0, 6, 4, 200, 100, 50, 0.0f);
    EXPECT_EQ(q.pixels, Picture(6, 4).pixels);
}

TEST(FillRectBlend, BlendsWithTheDestinationWeightAndClipsOnlyTheTop) {
    Picture p(4, 6);
    const Picture before = p;
    fill_rect_blend(p.surface(), 0, -5, 4, 5, 248, 0, 0, 0.5f);  // wholly above: nothing
    EXPECT_EQ(p.pixels, before.pixels);
    // From y -5 with height 8, the five rows above the surface are dropped and rows 0 to 2 are
    // blended.
    fill_rect_blend(p.surface(), 1, -5, 2, 8, 248, 0, 0, 0.34f);  // rows 0 to 2
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint16_t old = before.pixels[y * 4 + x];
            const bool inside = x >= 1 && x < 3 && y < 3;
            EXPECT_EQ(p.at(x, y), inside ? blend_expected(old, 168, 248, 0, 0) : old)
                << x << "," << y;
        }
    }
    Picture single(1, 1);
    single.at(0, 0) = 0x001F;
    // Red comes only from the colour and blue only from the pixel, each 248 * 128 >> 8 = 124,
    // which becomes 15. Green stays 0.
    fill_rect_blend(single.surface(), 0, 0, 1, 1, 248, 0, 0, 0.5f);
    EXPECT_EQ(single.at(0, 0), 0x3C0F);  // 124 of each
}

TEST(FrameRectBlend, BlendsTheOutlineOnly) {
    Picture p(7, 7);
    const Picture before = p;
    // Width 5 and height 4 from (1, 1) cover columns 1 to 5 and rows 1 to 4. Corners are blended
    // once and the inner pixels are left alone.
    frame_rect_blend(p.surface(), 1, 1, 5, 4, 0, 248, 0, 0.6f);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::uint16_t old = before.pixels[y * 7 + x];
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 4;
            const bool edge = inside && (x == 1 || x == 5 || y == 1 || y == 4);
            EXPECT_EQ(p.at(x, y), edge ? blend_expected(old, 102, 0, 248, 0) : old)
                << x << "," << y;
        }
    }
}

TEST(FrameRectBlend, DegenerateSizesBlendSharedPixelsTwice) {
    const auto twice = [](std::uint16_t d) {
        return blend_expected(blend_expected(d, 179, 8, 64, 248), 179, 8, 64, 248);
    };
    const auto once = [](std::uint16_t d) { return blend_expected(d, 179, 8, 64, 248); };
    Picture p(5, 5);
    const Picture before = p;
    // The expectations fit rows drawn at the top and bottom and sides drawn only between them.
    // With height 2 there is no row between, so both rows are blended once.
    frame_rect_blend(p.surface(), 0, 0, 3, 2, 8, 64, 248,
                     0.3f);  // height 2: top and bottom rows only
    frame_rect_blend(p.surface(), 0, 3, 3, 1, 8, 64, 248, 0.3f);  // height 1: one row, twice
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(p.at(x, 0), once(before.pixels[x]));
        EXPECT_EQ(p.at(x, 1), once(before.pixels[5 + x]));
        EXPECT_EQ(p.at(x, 3), twice(before.pixels[15 + x]));
    }
    // Column 3 lies past the width of 3 and is untouched.
    EXPECT_EQ(p.at(3, 0), before.pixels[3]);
    Picture q(3, 5);
    const Picture q0 = q;
    // With width 1 the left and right sides are the same column. Rows 1 to 3 are blended twice,
    // while the top and bottom pixels, drawn as rows, are blended once.
    frame_rect_blend(q.surface(), 1, 0, 1, 5, 8, 64, 248, 0.3f);  // width 1: middle pixels twice
    EXPECT_EQ(q.at(1, 0), once(q0.pixels[1]));
    for (int y = 1; y < 4; ++y) EXPECT_EQ(q.at(1, y), twice(q0.pixels[y * 3 + 1])) << y;
    EXPECT_EQ(q.at(1, 4), once(q0.pixels[13]));
    EXPECT_EQ(q.at(0, 2), q0.pixels[6]);
    EXPECT_EQ(q.at(2, 2), q0.pixels[8]);
}

TEST(FillRectBlack, ClearsTheRectangleClippedAtTheTop) {
    Picture p(5, 4);
    const Picture before = p;
    // From y -2 with height 4, only rows 0 and 1 are on the surface and are set to 0.
    fill_rect_black(p.surface(), 1, -2, 3, 4);
    fill_rect_black(p.surface(), 0, 3, 0, 1);  // no width: nothing
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y < 2;
            EXPECT_EQ(p.at(x, y), inside ? 0 : before.pixels[y * 5 + x]) << x << "," << y;
        }
    }
}

// A raw image with padded rows (odd width) and distinct non-zero pixels, with a few zeros.
void make_image(RawImage& image, int width, int height) {
    ASSERT_EQ(allocate_raw_image(image, width, height), 0);
    const int stride = static_cast<int>(image.pitch / 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride; ++x) {
            // Visible pixels get 0x100 + 10 * y + x, all non-zero. Pad slots get 0x7FFF, so a copy
            // that reads padding would show it.
            image.pixels[y * stride + x] =
                x < width ? static_cast<std::uint16_t>(0x100 + 10 * y + x) : 0x7FFF;
        }
    }
}

TEST(CopyRawImageToSurface, CopiesRowsFromTheLeftEdge) {
    RawImage image;
    make_image(image, 3, 2);
    // Pitch 8 is four pixels per row against a width of three, so the source has to be stepped by
    // the pitch.
    ASSERT_EQ(image.pitch, 8u);
    Picture p(5, 3);
    const Picture before = p;
    copy_raw_image_to_surface(image, p.surface());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x < 3 && y < 2;
            EXPECT_EQ(p.at(x, y), inside ? 0x100 + 10 * y + x : before.pixels[y * 5 + x])
                << x << "," << y;
        }
    }
    RawImage same;
    make_image(same, 4, 3);
    Picture q(4, 3);
    copy_raw_image_to_surface(same, q.surface());
    // Width 4 needs no padding, so the image rows are contiguous and the whole target equals them.
    EXPECT_TRUE(std::equal(q.pixels.begin(), q.pixels.end(), same.pixels));
    // An image with a size but no pixel memory draws nothing.
    RawImage no_pixels;
    no_pixels.width = 4;
    no_pixels.height = 3;
    no_pixels.pitch = 8;
    const std::vector<std::uint16_t> kept = q.pixels;
    copy_raw_image_to_surface(no_pixels, q.surface());
    EXPECT_EQ(q.pixels, kept);
}

TEST(CopyRawImageKeyed, CopiesNonZeroPixelsInsideTheClip) {
    RawImage image;
    make_image(image, 5, 4);
    const int stride = static_cast<int>(image.pitch / 2);
    image.pixels[1 * stride + 3] = 0;  // a transparent pixel
    Picture p(6, 5);
    const Picture before = p;
    Surface clip = p.surface();
    clip.x = 1;
    clip.y = 0;
    clip.width = 4;
    clip.height = 4;
    copy_raw_image_keyed(clip, image, p.surface(), -1, -2);  // image (2, 2) lands on (1, 0)
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const int ix = x + 1, iy = y + 2;
            // Pixels are drawn in clip columns 1 to 4 and image rows 2 and 3, so y < 2, and only
            // image columns below 5 exist, so x < 4.
            const bool inside = x >= 1 && x < 5 && y < 2 && ix < 5;
            const std::uint16_t source = inside ? image.pixels[iy * stride + ix] : 0;
            EXPECT_EQ(p.at(x, y), source != 0 ? source : before.pixels[y * 6 + x]) << x << "," << y;
        }
    }
    RawImage zeros;
    ASSERT_EQ(allocate_raw_image(zeros, 4, 4), 0);
    clear_raw_image(zeros);
    Picture q(6, 5);
    // All-zero pixels are the transparent key, so nothing is written.
    copy_raw_image_keyed(q.surface(), zeros, q.surface(), 1, 1);
    EXPECT_EQ(q.pixels, Picture(6, 5).pixels);
}

TEST(BlendRawImageKeyed, StartsAtTheClippedColumn) {
    RawImage image;
    make_image(image, 24, 1);
    image.pixels[21] = 0;
    Picture p(4, 1);
    const Picture before = p;
    blend_raw_image_keyed(p.surface(), image, p.surface(), -20, 0, 0.3f);  // l = 76, m = 180
    for (int x = 0; x < 4; ++x) {
        // Placed at x -20, image column 20 + x lands on target column x, so the drawing reads from
        // image column 20 onwards.
        const std::uint16_t s = image.pixels[20 + x], d = before.pixels[x];
        const auto ch = [&](int shift) {
            // The source is weighted by 76 and the destination by 180, each product shifted by 8
            // separately, and then the channel is cut back to five bits.
            return ((((s >> shift) & 31) << 3) * 76 >> 8) + ((((d >> shift) & 31) << 3) * 180 >> 8);
        };
        const std::uint16_t expected =
            s == 0 ? d
                   : static_cast<std::uint16_t>(((ch(10) >> 3) << 10) | ((ch(5) >> 3) << 5) |
                                                (ch(0) >> 3));
        EXPECT_EQ(p.at(x, 0), expected) << x;
    }
    // The zero source pixel at image column 21 leaves target column 1 as it was.
    EXPECT_EQ(p.at(1, 0), before.pixels[1]);
}

TEST(MapRawImage, WritesTheTableEntryOfEveryPixel) {
    build_brightness_tables();
    RawImage image;
    make_image(image, 3, 2);
    image.pixels[0] = 0xFFFF;  // bit 15 from a picture file stays inside the table
    std::vector<std::uint16_t> out(image.pitch / 2 * 2, 0x1234);
    map_raw_image(image, brightness_table(4), out.data());
    // 0xFFFF is looked up as 0x7FFF, which table 4 maps to 0x3DEF.
    EXPECT_EQ(out[0], 0x3DEF);
    // The out buffer spans pitch-wide rows, and the pad slots (0x7FFF) are mapped as well.
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_EQ(out[i], brightness_table(4)[image.pixels[i]]) << i;
}

TEST(MapRawImage, EveryPixelValueThroughEveryTable) {
    build_brightness_tables();
    RawImage image;
    // 256 by 256 gives pitch 512 with no padding, so all 65536 pixels are contiguous and each
    // 16-bit value appears once.
    ASSERT_EQ(allocate_raw_image(image, 256, 256), 0);
    for (std::uint32_t i = 0; i < 65536; ++i) image.pixels[i] = static_cast<std::uint16_t>(i);
    std::vector<std::uint16_t> out(65536);
    for (int k = 1; k <= 7; ++k) {
        // The brightness table itself and a copy of it, which no routine can recognise.
        const std::uint16_t* table = brightness_table(k);
        const std::vector<std::uint16_t> copy(table, table + 32768);
        for (const std::uint16_t* t : {table, copy.data()}) {
            map_raw_image(image, t, out.data());
            for (std::uint32_t i = 0; i < 65536; ++i)
                ASSERT_EQ(out[i], table[i & 0x7FFF]) << k << " " << i;
        }
    }
}

TEST(MapBackBuffer, MapsThe800By600PictureInPlace) {
    build_brightness_tables();
    // The 16 pixels after the picture stay 0x7FFF only if the mapping stops at 800 * 600.
    std::vector<std::uint16_t> pixels(800 * 600 + 16, 0x7FFF);
    const Surface saved = g_back_buffer_surface;
    // map_back_buffer takes no surface, so the global back-buffer surface is pointed at the test
    // pixels and restored right after.
    g_back_buffer_surface = Surface{pixels.data(), 0, 0, 800, 600, 1600};
    map_back_buffer(brightness_table(6));
    g_back_buffer_surface = saved;
    const std::uint16_t expected = brightness_table(6)[0x7FFF];
    EXPECT_EQ(std::count(pixels.begin(), pixels.begin() + 800 * 600, expected), 800 * 600);
    EXPECT_EQ(pixels[800 * 600], 0x7FFF);
}

}  // namespace
