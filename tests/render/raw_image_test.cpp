// Raw (VH) images: row padding, a file used in place, refusal of a short block, clears and
// copies, and releasing the scene images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "render/raw_image.h"
#include "render/scene_images.h"
#include "render/v12_encode.h"
#include "render/v12_test_builder.h"

namespace {

// Copies the bytes into a block from allocate_block, the memory load_from_memory is handed.
std::uint8_t* block_of(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t* block = allocate_block(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

TEST(RawImage, RowsAreRoundedToWholeFourByteUnits) {
    struct Case {
        int width;
        std::uint32_t pitch;
    };
    // The pitch is width * 2 bytes rounded up to a multiple of four. 641 pixels take 1282 bytes,
    // padded to 1284, and one or two pixels both take 4.
    for (const Case c : {Case{641, 1284}, Case{800, 1600}, Case{1, 4}, Case{2, 4}}) {
        RawImage image;
        ASSERT_EQ(allocate_raw_image(image, c.width, 3), 0);
        EXPECT_EQ(image.pitch, c.pitch) << "width " << c.width;
        // The memory block holds exactly pitch * height bytes.
        EXPECT_EQ(image.memory.size, static_cast<std::int32_t>(c.pitch * 3));
        EXPECT_EQ(surface_of_raw_image(image).pitch, c.pitch);
    }
}

TEST(RawImage, AVhFileIsUsedInPlace) {
    std::vector<std::uint16_t> pixels(800 * 600);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint16_t>(i & 0x7FFF);
    const std::vector<std::uint8_t> vh = encode_vh(800, 600, pixels);
    // A VH file is an 8-byte header followed by two bytes per pixel.
    ASSERT_EQ(vh.size(), 8u + 800 * 600 * 2);
    RawImage image;
    std::uint8_t* block = block_of(vh);
    ASSERT_EQ(load_from_memory(image, block, static_cast<std::int32_t>(vh.size())), 0);
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    EXPECT_EQ(image.pitch, 1600u);
    // The pixels point into the given block just past the header rather than into a copy, so the
    // block has to stay alive while the image uses it.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(image.pixels), block + 8);
    EXPECT_EQ(image.pixels[599 * 800 + 799], pixels.back());
}

TEST(RawImage, AVhBlockShorterThanItsPixelsIsRefused) {
    const std::vector<std::uint8_t> vh = encode_vh(4, 4, std::vector<std::uint16_t>(16, 7));
    RawImage image;
    ASSERT_EQ(allocate_raw_image(image, 2, 2), 0);
    const std::uint16_t* before = image.pixels;
    // Sizes that end inside the header (0 and 7) or one byte before the last pixel are refused,
    // and the image keeps its earlier pixels.
    for (std::size_t size : {std::size_t{0}, std::size_t{7}, vh.size() - 1}) {
        EXPECT_EQ(load_from_memory(image, block_of(vh), static_cast<std::int32_t>(size)), -1);
        EXPECT_EQ(image.pixels, before) << "size " << size;
    }
    // A null block is refused the same way.
    EXPECT_EQ(load_from_memory(image, nullptr, 100), -1);
    EXPECT_EQ(image.pixels, before);
}

// A header whose size fields say there is nothing: no picture, whatever follows it.
TEST(RawImage, AVhPictureWithoutPixelsIsRefused) {
    struct Case {
        int width, height;
        std::size_t extra;  // bytes after the header
    };
    // A zero width, height or both is refused whether or not bytes follow, and each error is
    // reported at header offset 4.
    for (const Case c : {Case{0, 0, 0}, Case{0, 0, 16}, Case{4, 0, 16}, Case{0, 4, 16}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " + " << c.extra);
        std::vector<std::uint8_t> vh = encode_vh(c.width, c.height, {});
        vh.resize(vh.size() + c.extra, 0);
        const VhError refused = validate_vh(vh.data(), vh.size());
        EXPECT_TRUE(refused);
        EXPECT_STREQ(refused.what, "empty picture");
        EXPECT_EQ(refused.offset, 4u);
        RawImage image;
        ASSERT_EQ(allocate_raw_image(image, 2, 2), 0);
        const std::uint16_t* before = image.pixels;
        EXPECT_EQ(load_from_memory(image, block_of(vh), static_cast<std::int32_t>(vh.size())), -1);
        EXPECT_EQ(image.pixels, before);
    }
}

TEST(RawImage, ClearAndCopiesCoverEveryRow) {
    RawImage image;
    ASSERT_EQ(allocate_raw_image(image, 3, 2), 0);  // pitch 8: one pad pixel per row
    std::vector<std::uint16_t> source = {1, 2, 3, 9, 4, 5, 6, 9};
    // The source is laid out at the image pitch, so the 9s fill the pad slots. The copy in and the
    // copy out move whole pitch-wide rows, pads included, which is why out matches source.
    copy_raw_image_in(image, source.data());
    std::vector<std::uint16_t> out(8, 0);
    copy_raw_image_out(image, out.data());
    EXPECT_EQ(out, source);
    // Clearing zeroes only the width pixels of each row. The pad slots keep 9, which the
    // full-pitch copy out then shows.
    clear_raw_image(image);
    copy_raw_image_out(image, out.data());
    EXPECT_EQ(out, (std::vector<std::uint16_t>{0, 0, 0, 9, 0, 0, 0, 9}));
}

TEST(SceneImages, ReleaseEmptiesOnlyTheSceneImages) {
    // The V12 data holds one all-zero palette of 768 bytes and no frames.
    const std::vector<std::uint8_t> v12 = v12test::build({std::vector<std::uint8_t>(768, 0)}, {});
    ASSERT_EQ(v12test::load(g_scene_image, v12), 0);
    ASSERT_EQ(v12test::load(g_cursor_image, v12), 0);
    ASSERT_EQ(allocate_raw_image(g_scene_raw_images[0], 4, 4), 0);
    ASSERT_EQ(allocate_raw_image(g_scene_raw_images[3], 4, 4), 0);
    // Only the scene image and the scene raw images are emptied. The cursor image, loaded from the
    // same bytes, stays loaded.
    release_scene_images();
    EXPECT_FALSE(g_scene_image.loaded());
    EXPECT_EQ(g_scene_raw_images[0].pixels, nullptr);
    EXPECT_EQ(g_scene_raw_images[3].pixels, nullptr);
    EXPECT_TRUE(g_cursor_image.loaded());
    // The cursor image is global, so it is unloaded here to leave later tests without it.
    g_cursor_image.unload();
}

}  // namespace
