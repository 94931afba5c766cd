// The generated default archive: its entries, that every picture passes the loaders' checks,
// the large font's glyphs and advances for the headline, and byte-for-byte reproducibility.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/owned_buffer.h"
#include "data/le7_archive.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "host/sjis.h"
#include "render/index_image.h"
#include "render/raw_image.h"
#include "render/v12_image.h"
#include "support/platform.h"

namespace {

// SetUp installs the headless backend before it opens data.le7 from the bench folder, and TearDown
// closes the archive before it removes the backend. The image test reads the backend's dialogs to
// check that no loader reported a problem.
class DefaultArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::set_backend(&backend_);
        set_program_folder(TESKARN_BINARY_DIR "/teskarn-bench");
        ASSERT_EQ(open_archive("data.le7"), 0) << "build the default-data target first";
    }
    void TearDown() override {
        close_archive();
        host::set_backend(nullptr);
    }
    // Frame n decoded onto a canvas of its own size (0xFF where transparent).
    static std::vector<std::uint8_t> decode(const CV12HF& image, std::uint32_t n) {
        // The canvas takes the frame's own size and is filled first, so pixels the decoder leaves
        // untouched read as 0xFF. The first width × height bytes are copied out before release, so
        // the result outlives the canvas.
        V12Frame f = image.frame(n);
        IndexImage canvas;
        EXPECT_EQ(allocate_index_image(canvas, f.width, f.height), 0);
        fill_index_image(canvas);
        decode_frame_indices(image, n, surface_of_index_image(canvas));
        std::vector<std::uint8_t> out(
            canvas.memory.data, canvas.memory.data + static_cast<std::size_t>(f.width) * f.height);
        release_index_image(canvas);
        return out;
    }
    host::HeadlessBackend backend_;
};

TEST_F(DefaultArchiveTest, ListsExactlyTheExpectedEntries) {
    std::set<std::string> files, dirs;
    // Each listing goes into dirs or files by its directory flag, and paths keep the archive's
    // backslash separators.
    for (const Le7Listing& e : list_archive()) (e.directory ? dirs : files).insert(e.path);
    EXPECT_EQ(dirs, (std::set<std::string>{"DATA"}));
    const std::set<std::string> expected{
        "DATA\\ver.txt",       "DATA\\title01.vh",     "DATA\\title02.vh",   "DATA\\title.v12",
        "DATA\\font_num.v12",  "DATA\\font_alf_s.v12", "DATA\\font_alf.v12", "DATA\\font_kana.v12",
        "DATA\\FONT_SKAI.V12", "DATA\\pf_skai.pff",    "DATA\\curs.v12",     "DATA\\mes_box.v12"};
    EXPECT_EQ(files, expected);
}

TEST_F(DefaultArchiveTest, VersionTextStartsWith100) {
    OwnedBuffer buffer;
    ASSERT_EQ(load_entry_to_buffer("DATA\\ver.txt", buffer), 0);
    std::string text(reinterpret_cast<const char*>(buffer.data),
                     static_cast<std::size_t>(buffer.size));
    int version = 0, other = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%d %d", &version, &other), 2);
    EXPECT_EQ(version, 100);
}

TEST_F(DefaultArchiveTest, TitlePicturesAreTwoDifferent800x600Pictures) {
    RawImage day, night;
    ASSERT_EQ(load_entry_to_raw_image("DATA\\title01.vh", day), 0);
    ASSERT_EQ(load_entry_to_raw_image("DATA\\title02.vh", night), 0);
    for (const RawImage* img : {&day, &night}) {
        EXPECT_EQ(img->width, 800);
        EXPECT_EQ(img->height, 600);
        // A pitch of 1600 for a width of 800 means two bytes per pixel.
        EXPECT_EQ(img->pitch, 1600u);
    }
    // The dissolve must show: most pixels change between the two moods.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < 800u * 600u; ++i) differing += day.pixels[i] != night.pixels[i];
    // More than three quarters of the pixels must differ, that is more than 360000 of 480000.
    EXPECT_GT(differing, 800u * 600u * 3 / 4);
}

struct ImageCase {
    const char* entry;
    int min_frames;
    bool uniform_cells;  // every frame the size of frame 0
};

TEST_F(DefaultArchiveTest, EveryImageLoadsWithTheLayoutItsUsersNeed) {
    const ImageCase cases[] = {
        {"DATA\\font_num.v12", 48, true},  {"DATA\\font_alf_s.v12", 68, true},
        {"DATA\\font_alf.v12", 1, true},   {"DATA\\font_kana.v12", 87, true},
        {"DATA\\FONT_SKAI.V12", 1, false}, {"DATA\\title.v12", 1, false},
        {"DATA\\curs.v12", 1, false},      {"DATA\\mes_box.v12", 6, false}};
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.entry);
        CV12HF image;
        ASSERT_EQ(load_entry_to_image(c.entry, image), 0);
        // min_frames is a lower bound, so an image may hold more frames than this.
        ASSERT_GE(image.frame_count(), c.min_frames);
        if (!c.uniform_cells) continue;
        // Starting at 1 compares each later frame with frame 0.
        for (std::uint32_t n = 1; n < image.frame_count(); ++n) {
            EXPECT_EQ(image.frame(n).width, image.frame(0).width) << n;
            EXPECT_EQ(image.frame(n).height, image.frame(0).height) << n;
        }
    }
    // An empty dialog list means no image load reported a problem through the backend.
    EXPECT_TRUE(backend_.dialogs().empty());
}

TEST_F(DefaultArchiveTest, StripFontsHaveInkWhereTheOverlayDrawsFromThem) {
    CV12HF numbers, letters;
    ASSERT_EQ(load_entry_to_image("DATA\\font_num.v12", numbers), 0);
    ASSERT_EQ(load_entry_to_image("DATA\\font_alf_s.v12", letters), 0);
    auto inked = [](const std::vector<std::uint8_t>& px) {
        return std::any_of(px.begin(), px.end(), [](std::uint8_t v) { return v != 0xFF; });
    };
    // Frames 36 to 45 and frame 47 must each hold at least one byte other than 0xFF.
    for (std::uint32_t n = 36; n <= 45; ++n)
        EXPECT_TRUE(inked(decode(numbers, n))) << "digit glyph " << n;
    EXPECT_TRUE(inked(decode(numbers, 47))) << "minus";
    for (std::uint32_t n = 0; n < 68; ++n)
        EXPECT_TRUE(inked(decode(letters, n))) << "letter glyph " << n;
}

TEST_F(DefaultArchiveTest, LogoCursorAndMessageBoxFitWhereTheyAreDrawn) {
    CV12HF logo, cursor, box;
    ASSERT_EQ(load_entry_to_image("DATA\\title.v12", logo), 0);
    ASSERT_EQ(load_entry_to_image("DATA\\curs.v12", cursor), 0);
    ASSERT_EQ(load_entry_to_image("DATA\\mes_box.v12", box), 0);
    EXPECT_LE(logo.frame(0).width, 760);
    EXPECT_LE(logo.frame(0).height, 600 - 60);  // its top at (600 - h) / 2 - 30 stays on screen
    // The logo may carry at most one palette.
    EXPECT_LE(logo.palette_count(), 1);

    // The pointer's tip is the hot spot: inked at (33, 9), nothing above it or to its left
    // on that row and column.
    const V12Frame c = cursor.frame(0);
    // These bounds keep at() within the decoded vector for every coordinate read below.
    ASSERT_GT(c.width, 33);
    ASSERT_GT(c.height, 9);
    std::vector<std::uint8_t> px = decode(cursor, 0);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * c.width + x]; };
    EXPECT_NE(at(33, 9), 0xFF);
    // Rows 0 to 7 of column 33 and columns 0 to 31 of row 9 must all be transparent.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(at(33, y), 0xFF) << y;
    for (int x = 0; x < 32; ++x) EXPECT_EQ(at(x, 9), 0xFF) << x;

    // Buttons at x + 106 / 169 / 236, y + 138, 94 x 24; four 16-pixel lines from (40, 50).
    const V12Frame b = box.frame(0);
    // The rightmost button ends at 236 + 94 = 330, so with the 4-pixel margin the box is at least
    // 334 wide. Its height is at least 138 + 24 + 4 = 166.
    EXPECT_GE(b.width, 236 + 94 + 4);
    EXPECT_GE(b.height, 138 + 24 + 4);
    EXPECT_LE(b.width, 800);
    // Frames 1 to 5 must each be exactly the 94 × 24 button size.
    for (std::uint32_t n = 1; n <= 5; ++n) {
        EXPECT_EQ(box.frame(n).width, 94) << n;
        EXPECT_EQ(box.frame(n).height, 24) << n;
    }
    // The box is a solid shape (it casts the shadow): its centre and the text area are opaque.
    std::vector<std::uint8_t> face = decode(box, 0);
    // Three points are probed: the first text line's origin (40, 50), the centre, and (width − 40,
    // 114). Each must be anything but 0xFF.
    for (auto [x, y] :
         {std::pair{40, 50}, std::pair{b.width / 2, b.height / 2}, std::pair{b.width - 40, 114}})
        EXPECT_NE(face[static_cast<std::size_t>(y) * b.width + x], 0xFF) << x << "," << y;
}

TEST_F(DefaultArchiveTest, LargeFontHasTheHeadlinesGlyphsAndAdvances) {
    CV12HF sheet;
    ASSERT_EQ(load_entry_to_image("DATA\\FONT_SKAI.V12", sheet), 0);
    // 880 pixels is 44 cells of 20, and 30000 is 1500 rows of 20. The 66000 cells cover every
    // 16-bit code, and the 65536-byte advance table holds one byte per code.
    ASSERT_EQ(sheet.frame(0).width, 880);
    ASSERT_EQ(sheet.frame(0).height, 30000);
    OwnedBuffer advances;
    ASSERT_EQ(load_entry_to_buffer("DATA\\pf_skai.pff", advances), 0);
    ASSERT_EQ(advances.size, 65536);
    std::vector<std::uint8_t> px = decode(sheet, 0);

    const std::string headline = host::utf8_to_cp932("【公式ベンチマークテスト】");
    // The headline is 13 full-width characters of two CP932 bytes each, 26 bytes in all.
    ASSERT_EQ(headline.size(), 26u);
    for (std::size_t i = 0; i < headline.size(); i += 2) {
        // The first byte is the low half and the second the high half. For code 3000 the cell
        // starts at x = 20 × 2 = 40 and y = 20 × 0 = 0.
        const unsigned code = static_cast<unsigned char>(headline[i]) |
                              (static_cast<unsigned char>(headline[i + 1]) << 8);
        SCOPED_TRACE(code);
        const unsigned cx = 20 * (code / 1500), cy = 20 * (code % 1500);
        int ink = 0;
        for (unsigned y = cy; y < cy + 20; ++y)
            for (unsigned x = cx; x < cx + 20; ++x)
                ink += px[static_cast<std::size_t>(y) * 880 + x] != 0xFF;
        // More than 20 of the cell's 400 pixels must be inked, and the advance must lie between 12
        // and 20.
        EXPECT_GT(ink, 20);
        EXPECT_GE(advances.data[code], 12);
        EXPECT_LE(advances.data[code], 20);
    }
    // Code 0x41 is a single-byte code, and its advance must be non-zero.
    EXPECT_GT(advances.data[0x41], 0);
}

std::vector<char> read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DefaultDataGenerator, TwoRunsGiveTheSameBytesAsTheBuild) {
    const std::string generator = test_support::built_program("make-default-data");
    // The test is skipped where the generator is not built.
    if (!std::filesystem::exists(generator))
        GTEST_SKIP() << "the generator paints with FreeType and is built on Linux only; this "
                        "build takes the Linux build's data.le7";
    const std::filesystem::path dir = test_support::make_temp_folder("teskarn-defaultdata");
    for (const char* name : {"one.le7", "two.le7"}) {
        const std::string out = (dir / name).string();
        // The generator writes each run to its own file, and both runs log to log.txt.
        ASSERT_EQ(test_support::run_program(generator, {out}, (dir / "log.txt").string()), 0)
            << generator << " " << out;
    }
    const std::vector<char> one = read_all(dir / "one.le7"), two = read_all(dir / "two.le7");
    // The folder is removed before any assertion, so a failing assertion does not leave it behind.
    std::filesystem::remove_all(dir);
    // The size floor keeps two equally empty or truncated outputs from passing as equal.
    ASSERT_GT(one.size(), 100000u);
    EXPECT_TRUE(one == two);
    // The fresh output must also match the data.le7 that the build placed in the binary directory.
    EXPECT_TRUE(one == read_all(TESKARN_BINARY_DIR "/data.le7"));
}

}  // namespace
