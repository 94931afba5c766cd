// V12 images: palettes in RGB555, decoding indices with clipping, the encoder, and every kind of
// damaged block refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "render/blit.h"
#include "render/index_image.h"
#include "render/v12_encode.h"
#include "render/v12_image.h"
#include "render/v12_test_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using v12test::Frame;
using v12test::Row;

// Colour i of this palette has all three channels equal to i, so each RGB555 entry follows from
// the channel rounding alone; every test here uses it as a palette that loads.
std::vector<std::uint8_t> grey_palette() {
    std::vector<std::uint8_t> p(768);
    for (int i = 0; i < 256; ++i)
        p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<std::uint8_t>(i);
    return p;
}

TEST(PaletteRounding, MatchesTheTable) {
    // The inputs come in pairs on either side of each step of the 8-bit to 5-bit rounding: 3 and 4
    // give 0 and 1, 11 and 12 give 1 and 2, 243 and 244 give 30 and 31, and everything from 244 up
    // stays at 31.
    const std::uint8_t in[] = {0, 3, 4, 11, 12, 243, 244, 247, 248, 255};
    const std::uint16_t out[] = {0, 0, 1, 1, 2, 30, 31, 31, 31, 31};
    for (std::size_t i = 0; i < std::size(in); ++i) {
        EXPECT_EQ(round_channel5(in[i]), out[i]) << "channel " << int(in[i]);
    }
}

TEST(V12Load, BuildsEveryPaletteInRgb555) {
    std::vector<std::uint8_t> second(768, 0);
    second[5 * 3 + 0] = 255;  // colour 5: red 31, green 0, blue 12 -> 2
    second[5 * 3 + 2] = 12;
    CV12HF image;
    // Both palettes land in one rgb555 table, palette 1 starting at entry 256, so its colour 5 is
    // entry 261; the expectations below put red in bits 10-14 and blue in bits 0-4.
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette(), second}, {})), 0);
    ASSERT_TRUE(image.loaded());
    EXPECT_EQ(image.rgb555[100], (13 << 10) | (13 << 5) | 13);  // 100 = 12 x 8 + 4 rounds up
    EXPECT_EQ(image.rgb555[256 + 5], (31 << 10) | 2);
}

TEST(V12Load, NoPalettesGivesAnEmptyTableAndLoads) {
    CV12HF image;
    // With no palettes and no frames the block is just its 8-byte header, and that still counts as
    // loaded.
    ASSERT_EQ(v12test::load(image, v12test::build({}, {})), 0);
    EXPECT_TRUE(image.loaded());
    EXPECT_EQ(image.palette_count(), 0);
}

TEST(V12Load, PaletteNumbersWithinTheFileExceptPaletteZeroOfAnEmptyFrame) {
    struct Case {
        const char* name;
        int palettes;
        Frame frame;
        int result;
    };
    const Row one_pixel{{v12test::Run{0, {1}}}};
    // An empty frame has top plus bottom equal to its height, here 3 + 0 or 2 + 1, so it stores no
    // rows. Only such a frame may name palette 0 when there are no palettes, and palette 1 is
    // still refused. A frame with a stored row needs a palette number below the count.
    const Case cases[] = {
        {"empty frame, palette 0, no palettes", 0, Frame{4, 3, 0, 3, 0, {}}, 0},
        {"empty frame by T + B, palette 0, no palettes", 0, Frame{4, 3, 0, 2, 1, {}}, 0},
        {"empty frame, palette 1, no palettes", 0, Frame{4, 3, 1, 3, 0, {}}, -1},
        {"stored row, palette 0, no palettes", 0, Frame{1, 1, 0, 0, 0, {one_pixel}}, -1},
        {"stored row, palette 1 of one", 1, Frame{1, 1, 1, 0, 0, {one_pixel}}, -1},
        {"stored row, palette 0 of one", 1, Frame{1, 1, 0, 0, 0, {one_pixel}}, 0},
    };
    for (const Case& c : cases) {
        CV12HF image;
        const std::vector<std::vector<std::uint8_t>> palettes(c.palettes, grey_palette());
        EXPECT_EQ(v12test::load(image, v12test::build(palettes, {c.frame})), c.result) << c.name;
        // Only the accepted empty frames with no palettes go on to be drawn, because there a
        // colour lookup would have no table to read.
        if (c.result != 0 || c.palettes > 0) continue;
        // Nothing of an empty frame is drawn, so no colour is looked up.
        std::vector<std::uint16_t> pixels(16, 0x1234);
        // A 4 x 4 surface of 16-bit pixels with an 8-byte row pitch, each pixel preset to 0x1234
        // so that any write would show.
        Surface target{pixels.data(), 0, 0, 4, 4, 8};
        draw_frame(image, 0, target, target, 0, 0);
        EXPECT_EQ(pixels, std::vector<std::uint16_t>(16, 0x1234)) << c.name;
    }
}

TEST(V12Load, ANullBlockLeavesTheImageAsItWas) {
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette()}, {})), 0);
    // The held block is kept so the check below can tell that neither refused call freed or
    // replaced it.
    const std::uint8_t* before = image.data.get();
    EXPECT_EQ(image.load_from_memory(Block(), 10), -1);
    EXPECT_EQ(image.attach_data(Block(), 10).what, V12Failure::no_block);
    EXPECT_EQ(image.data.get(), before);
    EXPECT_TRUE(image.loaded());
}

// A frame of height 5 with two blank rows on top and one below: the two stored rows land on
// canvas rows 2 and 3.
class DecodeIndicesTest : public ::testing::Test {
  protected:
    // The tests below read 0xFF as a byte the decode left alone, which is the value this fill
    // gives every byte of the 6 x 5 canvas.
    void SetUp() override {
        ASSERT_EQ(allocate_index_image(canvas_, 6, 5), 0);
        fill_index_image(canvas_);
    }
    // Copies row y, taking the canvas as packed rows of width bytes.
    std::vector<std::uint8_t> row(int y) const {
        const std::uint8_t* p = canvas_.memory.data + y * canvas_.width;
        return {p, p + canvas_.width};
    }
    IndexImage canvas_;
};

TEST_F(DecodeIndicesTest, WritesOnlyTheStoredRowsAfterTheBlankTop) {
    // Two stored rows in a height of 5 with top 2 and bottom 1. The first row's skipped columns 0,
    // 3 and 5 must keep the 0xFF fill, which shows that skips write nothing.
    Frame f{6,
            5,
            0,
            2,
            1,
            {Row{{v12test::Run{1, {7, 8}}, v12test::Run{4, {9}}}},
             Row{{v12test::Run{0, {1, 2, 3, 4, 5, 6}}}, false, true}}};
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette()}, {f})), 0);
    decode_frame_indices(image, 0, surface_of_index_image(canvas_));
    const std::vector<std::uint8_t> blank(6, 0xFF);
    EXPECT_EQ(row(0), blank);
    EXPECT_EQ(row(1), blank);
    EXPECT_EQ(row(2), (std::vector<std::uint8_t>{0xFF, 7, 8, 0xFF, 9, 0xFF}));
    EXPECT_EQ(row(3), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(row(4), blank);
}

TEST_F(DecodeIndicesTest, AZeroLengthRowWritesNothingAndKeepsTheNextAligned) {
    // The zero-length row still takes canvas row 2, so the next row's run of two 4s lands at
    // columns 2 and 3 of row 3 and does not move up to row 2.
    Frame f{6, 5, 0, 2, 1, {Row{{}, true}, Row{{v12test::Run{2, {4, 4}}}}}};
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette()}, {f})), 0);
    decode_frame_indices(image, 0, surface_of_index_image(canvas_));
    EXPECT_EQ(row(2), std::vector<std::uint8_t>(6, 0xFF));
    EXPECT_EQ(row(3), (std::vector<std::uint8_t>{0xFF, 0xFF, 4, 4, 0xFF, 0xFF}));
}

TEST_F(DecodeIndicesTest, AFrameLargerThanTheCanvasIsClipped) {
    // The canvas is 6 x 5 inside a larger block whose tail must stay untouched.
    Frame f{8, 7, 0, 0, 0, {}};
    for (int y = 0; y < 7; ++y) f.rows.push_back(Row{{v12test::Run{0, {1, 2, 3, 4, 5, 6, 7, 8}}}});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette()}, {f})), 0);
    // 30 canvas bytes followed by 64 guard bytes of 0xEE; the 8 x 7 frame must lose columns 6-7
    // and rows 5-6 instead of spilling into the guard.
    std::vector<std::uint8_t> block(6 * 5 + 64, 0xEE);
    IndexSurface s{block.data(), 0, 0, 6, 5};
    decode_frame_indices(image, 0, s);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + y * 6, block.begin() + y * 6 + 6),
                  (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    }
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 30, block.end()),
              std::vector<std::uint8_t>(64, 0xEE));
}

TEST_F(DecodeIndicesTest, AFrameNumberBeyondTheCountDecodesNothing) {
    Frame f{6, 5, 0, 0, 0, {}};
    for (int y = 0; y < 5; ++y) f.rows.push_back(Row{{v12test::Run{0, {1, 1, 1, 1, 1, 1}}}});
    CV12HF image;
    ASSERT_EQ(v12test::load(image, v12test::build({grey_palette()}, {f})), 0);
    // Asks for frame 1 of a one-frame image: nothing is decoded and every canvas byte keeps its
    // fill.
    decode_frame_indices(image, 1, surface_of_index_image(canvas_));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(row(y), std::vector<std::uint8_t>(6, 0xFF));
}

TEST(V12Encode, TransparencyBecomesSkipsAndBlankRows) {
    V12EncodeFrame f;
    f.width = 4;
    f.height = 6;
    f.indices.assign(24, 0);
    f.opaque.assign(24, 0);
    // Rows 0-1 and 5 blank; row 2 has a run ending at the right edge; row 3 blank inside.
    for (int x = 2; x < 4; ++x) f.indices[2 * 4 + x] = 0x20 + x, f.opaque[2 * 4 + x] = 1;
    f.indices[4 * 4 + 0] = 0x40, f.opaque[4 * 4 + 0] = 1;
    f.indices[4 * 4 + 2] = 0x42, f.opaque[4 * 4 + 2] = 1;
    V12EncodeFrame empty;
    empty.width = 3;
    empty.height = 2;
    empty.indices.assign(6, 0);
    empty.opaque.assign(6, 0);
    // One default palette and two frames. The all-transparent 3 x 2 frame has every row counted as
    // blank at the top, so its top_blank equals its height of 2.
    const Bytes bytes = encode_v12({V12Palette{}}, {f, empty});
    // validate_v12 gives an error that tests false when no check failed, so the encoder's own
    // output must pass the same checks as any loaded block.
    ASSERT_FALSE(validate_v12(bytes.data(), bytes.size()));
    CV12HF image;
    ASSERT_EQ(v12test::load(image, bytes), 0);
    const V12Frame first = image.frame(0);
    // Rows 0, 1 and 5 hold no opaque pixel, giving 2 blank rows at the top and 1 at the bottom;
    // the empty row 3 lies between opaque rows, so it stays stored.
    EXPECT_EQ(first.top_blank, 2);
    EXPECT_EQ(first.bottom_blank, 1);
    const V12Frame second = image.frame(1);
    EXPECT_EQ(second.top_blank, second.height);
    IndexImage canvas;
    ASSERT_EQ(allocate_index_image(canvas, 4, 6), 0);
    fill_index_image(canvas);
    decode_frame_indices(image, 0, surface_of_index_image(canvas));
    // Decoding gives back each opaque pixel's index (0x22, 0x23, 0x40, 0x42) and leaves each
    // transparent pixel at the 0xFF fill.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(canvas.memory.data[i], f.opaque[i] ? f.indices[i] : 0xFF) << "pixel " << i;
    }
}

TEST(V12Encode, RefusesAPaletteNumberWithoutAPalette) {
    V12EncodeFrame f;
    f.width = 1;
    f.height = 1;
    f.indices = {0};
    f.palette = 1;
    // Frame palette 1 with only one palette given: the encoder returns no bytes at all instead of
    // any part of a block.
    EXPECT_TRUE(encode_v12({V12Palette{}}, {f}).empty());
}

// Damaged V12 blocks. Each case edits a valid two-frame image; every one must be refused whole
// (and so never reach a drawing routine), saying which check failed at which byte.
struct Damage {
    // The case's name, which also names the test; an edit applied to a copy of good_image(); and
    // the failure and byte offset that every route must report.
    const char* what;
    std::function<void(Bytes&)> edit;
    V12Failure failure;
    std::uint64_t offset;
};

// The layout, by byte: header 0-7, frame offsets 8-15, two palettes 16-1551; frame 0 (4 x 3,
// palette 0) at 1552, its rows at 1568 (10 bytes: skip 1, run 2, skip 1), 1578 (10 bytes: skip 0,
// run 4, no final skip) and 1588 (length 0); frame 1 (2 x 2, palette 1, B = 1) at 1590, its one
// row at 1606 (9 bytes); 1615 bytes in all.
Bytes good_image() {
    // Frame 0 has top and bottom 0, so its height of 3 needs three rows: the second ends after its
    // run at the right edge and the third is a zero-length row. Frame 1's height of 2 with bottom
    // 1 leaves one row.
    Frame f0{4,
             3,
             0,
             0,
             0,
             {Row{{v12test::Run{1, {1, 2}}}}, Row{{v12test::Run{0, {3, 4, 5, 6}}}, false, true},
              Row{{}, true}}};
    Frame f1{2, 2, 1, 0, 1, {Row{{v12test::Run{0, {9}}}}}};
    return v12test::build({grey_palette(), grey_palette()}, {f0, f1});
}

// Offsets into good_image(): frame 1's 16-byte record, whose height field sits 6 bytes in and
// palette field 8 bytes in, and the length field of frame 0's first row.
constexpr std::size_t kFrame1 = 1590;
constexpr std::size_t kFirstRow = 1568;

class DamagedV12 : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedV12, IsRefusedWholeSayingWhatAndWhere) {
    const Bytes good = good_image();
    // These two guards keep the layout above true of good_image(), so each case's failure comes
    // from its own edit alone.
    ASSERT_EQ(good.size(), 1615u);
    ASSERT_FALSE(validate_v12(good.data(), good.size()));
    Bytes b = good;
    GetParam().edit(b);
    const V12Error checked = validate_v12(b.data(), b.size());
    EXPECT_EQ(checked.what, GetParam().failure) << v12_error_line(checked);
    EXPECT_EQ(checked.offset, GetParam().offset) << v12_error_line(checked);

    // Attached to an image that holds a picture: refused, and the picture stays.
    CV12HF holding;
    ASSERT_EQ(v12test::load(holding, good), 0);
    const std::uint8_t* before = holding.data.get();
    const V12Error attached =
        holding.attach_data(v12test::block_of(b), static_cast<std::int32_t>(b.size()));
    EXPECT_EQ(attached.what, GetParam().failure);
    EXPECT_EQ(attached.offset, GetParam().offset);
    EXPECT_EQ(holding.data.get(), before);
    // size still reports the good image's 1615 bytes, not the size of the refused block.
    EXPECT_EQ(holding.size, 1615);
    EXPECT_TRUE(holding.loaded());

    // Loaded into an empty one: refused, nothing held, the same failure reported.
    CV12HF image;
    V12Error loaded;
    // The error out-parameter must carry the same failure and offset that validate_v12 gave.
    EXPECT_EQ(v12test::load(image, b, &loaded), -1);
    EXPECT_EQ(loaded.what, GetParam().failure);
    EXPECT_EQ(loaded.offset, GetParam().offset);
    EXPECT_FALSE(image.loaded());
    EXPECT_EQ(image.data, nullptr);
}

// Offsets name the place that failed. A frame record at 0xFFFFFFF0, or at 1600 where its 16 bytes
// would end at 1616, is reported at its table entry 12. Row faults are reported at the row's
// length field. The block end 1615 is reported when frame 1's height of 300 asks for 299 rows
// after its one. A length of 7 leaves the final skip one byte short. A run count of 7 needs more
// than the 4 bytes left. A final skip of 2 ends at column 5 of 4. Cutting one byte splits the row
// at 1606.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedV12,
    ::testing::Values(
        Damage{"shorter_than_the_header", [](Bytes& b) { b.resize(7); }, V12Failure::header_cut, 7},
        Damage{"frame_count_past_the_block", [](Bytes& b) { write_u16le(b.data() + 6, 0xFFFF); },
               V12Failure::frame_table, 6},
        Damage{"palette_count_past_the_block", [](Bytes& b) { write_u16le(b.data() + 4, 50); },
               V12Failure::palette_table, 4},
        Damage{"palettes_one_byte_past_the_block", [](Bytes& b) { b.resize(1551); },
               V12Failure::palette_table, 4},
        Damage{"frame_offset_past_the_block",
               [](Bytes& b) { write_u32le(b.data() + 12, 0xFFFFFFF0u); }, V12Failure::frame_record,
               12},
        Damage{"frame_record_crossing_the_end",
               [](Bytes& b) { write_u32le(b.data() + 12, 1615 - 15); }, V12Failure::frame_record,
               12},
        Damage{"palette_number_not_below_the_count",
               [](Bytes& b) { write_u16le(b.data() + kFrame1 + 8, 2); }, V12Failure::palette_number,
               kFrame1 + 8},
        Damage{"height_with_more_rows_than_stored",
               [](Bytes& b) { write_u16le(b.data() + kFrame1 + 6, 300); }, V12Failure::row_cut,
               1615},
        Damage{"row_length_past_the_block",
               [](Bytes& b) { write_u16le(b.data() + kFirstRow, 0xFFF0); }, V12Failure::row_cut,
               kFirstRow},
        Damage{"row_length_of_one_byte", [](Bytes& b) { write_u16le(b.data() + kFirstRow, 1); },
               V12Failure::row_malformed, kFirstRow},
        Damage{"first_skip_beyond_the_width",
               [](Bytes& b) { write_u16le(b.data() + kFirstRow + 2, 5); }, V12Failure::row_too_wide,
               kFirstRow},
        Damage{"run_beyond_the_width",  // skip 3, then the run of 2 ends at column 5 of 4
               [](Bytes& b) { write_u16le(b.data() + kFirstRow + 2, 3); }, V12Failure::row_too_wide,
               kFirstRow},
        Damage{"run_beyond_the_row", [](Bytes& b) { write_u16le(b.data() + kFirstRow + 4, 7); },
               V12Failure::row_malformed, kFirstRow},
        Damage{"skip_after_a_run_beyond_the_width",
               [](Bytes& b) { write_u16le(b.data() + kFirstRow + 8, 2); }, V12Failure::row_too_wide,
               kFirstRow},
        Damage{"half_a_skip_at_the_end_of_a_row",
               [](Bytes& b) { write_u16le(b.data() + kFirstRow, 7); }, V12Failure::row_malformed,
               kFirstRow},
        Damage{"second_row_too_wide",  // its run of 4 starts at column 1
               [](Bytes& b) { write_u16le(b.data() + 1578 + 2, 1); }, V12Failure::row_too_wide,
               1578},
        Damage{"last_row_cut_off", [](Bytes& b) { b.resize(b.size() - 1); }, V12Failure::row_cut,
               1606}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(V12Validate, ARowMayEndWithoutItsFinalSkipOrShortOfTheWidth) {
    // Row 0 fills all 5 columns and stops after its run; row 1 stops after a run at column 1, at
    // column 2 of 5. Neither row is refused for its missing final skip.
    Frame f{5,
            2,
            0,
            0,
            0,
            {Row{{v12test::Run{0, {1, 2, 3, 4, 5}}}, false, true},
             Row{{v12test::Run{1, {1}}}, false, true}}};
    const Bytes b = v12test::build({grey_palette()}, {f});
    EXPECT_EQ(validate_v12(b.data(), b.size()).what, V12Failure::none);
}

}  // namespace
