// The .ico writer behind the Windows edition's icon resource: the directory, the bitmap
// pictures (bottom-up BGRA with the transparency mask after them) and the 256-pixel PNG.
#include "ico_file.h"

#include <gtest/gtest.h>

#include "png_io.h"

namespace {

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(IcoFile, TwoPixelPictureIsLaidOutByteForByte) {
    // Top row: opaque, fully transparent; bottom row: half transparent, opaque.
    const IconPicture picture{2, {0xFF112233, 0x00000000, 0x80445566, 0xFF778899}};
    // clang-format off
    const std::vector<std::uint8_t> want = {
        0, 0, 1, 0, 1, 0,                                    // icon file, one picture
        2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0,  // 2 x 2, 32 bits, 64 bytes at 22
        40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0,    // header: height doubled
        0, 0, 0, 0, 24, 0, 0, 0,                             // uncompressed, 24 bytes of rows
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x66, 0x55, 0x44, 0x80, 0x99, 0x88, 0x77, 0xFF,      // bottom row first, BGRA
        0x33, 0x22, 0x11, 0xFF, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,                              // mask, bottom row: all shown
        0x40, 0x00, 0x00, 0x00,                              // top row: the second pixel hidden
    };
    // clang-format on
    std::vector<std::uint8_t> got;
    std::string error;
    ASSERT_TRUE(make_ico({picture}, &got, &error)) << error;
    EXPECT_EQ(got, want);
}

TEST(IcoFile, MaskRowsArePaddedTo32BitsAndDirectoryPointsAtEachPicture) {
    // 33 pixels: the mask row needs 5 bytes and takes 8.
    IconPicture wide{33, std::vector<std::uint32_t>(33 * 33, 0xFF000000)};
    wide.argb[33 * 32 + 32] = 0;  // bottom right corner transparent
    const IconPicture small{1, {0xFFFFFFFF}};
    std::vector<std::uint8_t> got;
    std::string error;
    ASSERT_TRUE(make_ico({small, wide}, &got, &error)) << error;
    const std::size_t first = 6 + 2 * 16;
    const std::size_t small_bytes = 40 + 4 + 4;
    const std::size_t wide_bytes = 40 + 33 * 33 * 4 + 8 * 33;
    EXPECT_EQ(got[6], 1);
    EXPECT_EQ(u32_at(got, 6 + 8), small_bytes);
    EXPECT_EQ(u32_at(got, 6 + 12), first);
    EXPECT_EQ(got[22], 33);
    EXPECT_EQ(u32_at(got, 22 + 8), wide_bytes);
    EXPECT_EQ(u32_at(got, 22 + 12), first + small_bytes);
    ASSERT_EQ(got.size(), first + small_bytes + wide_bytes);
    // The mask's first row is the picture's bottom one: bit 32 is byte 4's top bit.
    const std::size_t mask = first + small_bytes + 40 + 33 * 33 * 4;
    EXPECT_EQ((std::vector<std::uint8_t>(got.begin() + mask, got.begin() + mask + 8)),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0x80, 0, 0, 0}));
    EXPECT_EQ(got[mask + 8 + 4], 0) << "only the bottom row has a hidden pixel";
}

TEST(IcoFile, LargestPictureIsAPngWhoseSizeIsWrittenAsZero) {
    if (!png_supported()) GTEST_SKIP() << "this build has no PNG encoder";
    const IconPicture big{256, std::vector<std::uint32_t>(256 * 256, 0xFF204080)};
    std::vector<std::uint8_t> got;
    std::string error;
    ASSERT_TRUE(make_ico({big}, &got, &error)) << error;
    EXPECT_EQ(got[6], 0);
    EXPECT_EQ(got[7], 0);
    const std::uint32_t bytes = u32_at(got, 14);
    const std::uint32_t at = u32_at(got, 18);
    ASSERT_EQ(at, 22u);
    ASSERT_EQ(got.size(), at + bytes);
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + at, got.begin() + at + 8), signature);
    // The header chunk's width and height, big-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + at + 16, got.begin() + at + 24),
              (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 1, 0}));
}

TEST(IcoFile, RefusesWhatNoIconCanHold) {
    const struct {
        const char* what;
        std::vector<IconPicture> pictures;
        const char* reason;
    } cases[] = {
        {"nothing", {}, "an icon needs 1 to 65535 pictures"},
        {"size 0", {{0, {}}}, "0-pixel picture: icon pictures are 1 to 256 pixels square"},
        {"size 257",
         {{257, std::vector<std::uint32_t>(257 * 257)}},
         "257-pixel picture: icon pictures are 1 to 256 pixels square"},
        {"a size twice", {{1, {0}}, {1, {0}}}, "1-pixel picture: given twice"},
        {"pixels missing", {{2, {0, 0, 0}}}, "2-pixel picture: 3 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> got = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(make_ico(c.pictures, &got, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3})) << "output touched on failure";
    }
}

}  // namespace
