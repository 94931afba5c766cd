// le7tool's archive and picture commands run as a user runs them: pack and extract round trips,
// PNG to V12 and VH and back, and one line and a non-zero exit for each failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "data/le7_test_archive.h"
#include "data/le7_writer.h"
#include "png_io.h"
#include "render/v12_encode.h"
#include "support/platform.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

class Le7ToolTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test_support::make_temp_folder("teskarn-le7tool"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Exit status of le7tool with these arguments; its stdout and stderr are kept in output_
    // and errors_.
    int run(const std::string& args) {
        const test_support::ProgramOutput r = test_support::run_captured(
            test_support::built_program("le7tool"), test_support::split_words(args));
        output_ = r.out;
        errors_ = r.err;
        return r.status;
    }

    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    static void put(const fs::path& path, const Bytes& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
    std::string output_;
    std::string errors_;
};

Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng() % 7);  // compressible, not trivially
    return b;
}

TEST_F(Le7ToolTest, PackThenExtractGivesTheSameFolderByteForByte) {
    const fs::path data = dir_ / "in" / "DATA";
    const std::vector<std::pair<fs::path, Bytes>> files = {
        {"title01.vh", random_bytes(50000, 1)},
        {"empty.bin", {}},
        {"SUB/a.txt", Bytes(3000, 'a')},
        {"SUB/DEEP/b.bin", random_bytes(777, 2)},
        // 表 is 0x95 0x5C in the archive: its trail byte is no folder separator.
        {u8"SUB/\u8868.txt", Bytes(10, 't')},
    };
    for (const auto& [name, bytes] : files) put(data / name, bytes);
    fs::create_directories(data / "NOTHING");
    ASSERT_EQ(run("pack " + data.string() + " " + at("a.le7")), 0) << errors_;
    ASSERT_EQ(run("list " + at("a.le7")), 0) << errors_;
    ASSERT_EQ(run("extract " + at("a.le7") + " " + at("out")), 0) << errors_;
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(get(dir_ / "out" / "DATA" / name), bytes) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "out" / "DATA" / "NOTHING"));
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(dir_ / "out");
         it != fs::recursive_directory_iterator(); ++it)
        ++count;
    EXPECT_EQ(count, 1 + 5 + 3);  // DATA, five files, SUB, DEEP, NOTHING
}

TEST_F(Le7ToolTest, ExtractRefusesNamesThatLeaveTheFolder) {
    for (const char* bad : {"..", ".", "a/b", ""}) {
        Le7Node root;
        root.name = "DATA";
        Le7Node sub;
        sub.name = bad;
        sub.files = {{"escaped.txt", {'x'}}};
        root.dirs = {sub};
        ASSERT_EQ(write_le7_file(root, at("bad.le7").c_str()), 0);
        EXPECT_NE(run("extract " + at("bad.le7") + " " + at("out")), 0) << "name \"" << bad << "\"";
        EXPECT_NE(errors_.find("refusing"), std::string::npos) << errors_;
        EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
        EXPECT_FALSE(fs::exists(dir_ / "out" / "escaped.txt"));
    }
}

TEST_F(Le7ToolTest, PngFramesRoundTripThroughV12) {
    if (!png_supported()) GTEST_SKIP() << "this build converts no PNG";
    RgbaImage a;
    a.width = 3;
    a.height = 2;
    a.rgba = {10, 20, 30, 255, 0,   0,   0,  0,   10, 20, 30, 255,  //
              0,  0,  0,  0,   200, 100, 50, 255, 0,  0,  0,  0};
    RgbaImage b;
    b.width = 1;
    b.height = 3;
    b.rgba = {0, 0, 0, 0, 200, 100, 50, 255, 0, 0, 0, 0};
    std::string why;
    ASSERT_TRUE(write_png(at("a.png"), a, &why)) << why;
    ASSERT_TRUE(write_png(at("b.png"), b, &why)) << why;
    ASSERT_EQ(run("png-to-v12 " + at("x.v12") + " " + at("a.png") + " " + at("b.png")), 0)
        << errors_;
    ASSERT_EQ(run("v12-to-png " + at("x.v12") + " " + at("frames")), 0) << errors_;
    RgbaImage back;
    ASSERT_TRUE(read_png(at("frames/x-000.png"), back, &why)) << why;
    EXPECT_EQ(back.rgba, a.rgba);
    ASSERT_TRUE(read_png(at("frames/x-001.png"), back, &why)) << why;
    EXPECT_EQ(back.rgba, b.rgba);
}

TEST_F(Le7ToolTest, PngToV12RefusesMoreThan256Colours) {
    if (!png_supported()) GTEST_SKIP() << "this build converts no PNG";
    RgbaImage many;
    many.width = 257;
    many.height = 1;
    for (int i = 0; i < 257; ++i)
        many.rgba.insert(many.rgba.end(), {std::uint8_t(i), std::uint8_t(i >> 8), 0, 255});
    std::string why;
    ASSERT_TRUE(write_png(at("many.png"), many, &why)) << why;
    EXPECT_EQ(run("png-to-v12 " + at("x.v12") + " " + at("many.png")), 1);
    EXPECT_NE(errors_.find("256"), std::string::npos) << errors_;
    EXPECT_FALSE(fs::exists(dir_ / "x.v12"));
}

// A VH picture exported as the program shows it: each 5-bit level to its full-range byte.
TEST_F(Le7ToolTest, VhToPngWidensEveryChannelToTheFullRange) {
    if (!png_supported()) GTEST_SKIP() << "this build converts no PNG";
    struct Level {
        std::uint16_t c5;
        std::uint8_t c8;
    };
    const Level levels[] = {{0, 0},    {1, 8},    {2, 16},   {3, 24},   {4, 33},
                            {15, 123}, {16, 132}, {17, 140}, {30, 247}, {31, 255}};
    // Each level once in red, once in green, once in blue, the other channels at distinct
    // levels, so a swapped or shifted channel shows.
    std::vector<std::uint16_t> pixels;
    for (const Level& l : levels) {
        pixels.push_back(static_cast<std::uint16_t>(l.c5 << 10 | 1 << 5 | 2));
        pixels.push_back(static_cast<std::uint16_t>(3 << 10 | l.c5 << 5 | 4));
        pixels.push_back(static_cast<std::uint16_t>(16 << 10 | 17 << 5 | l.c5));
    }
    const int width = static_cast<int>(pixels.size());
    put(dir_ / "p.vh", encode_vh(width, 1, pixels));
    ASSERT_EQ(run("vh-to-png " + at("p.vh") + " " + at("p.png")), 0) << errors_;
    RgbaImage png;
    std::string why;
    ASSERT_TRUE(read_png(at("p.png"), png, &why)) << why;
    ASSERT_EQ(png.width, width);
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        const std::uint8_t* red = png.rgba.data() + 12 * i;
        const std::uint8_t* green = red + 4;
        const std::uint8_t* blue = red + 8;
        const int c5 = levels[i].c5;
        EXPECT_EQ(red[0], levels[i].c8) << "red " << c5;
        EXPECT_EQ(green[1], levels[i].c8) << "green " << c5;
        EXPECT_EQ(blue[2], levels[i].c8) << "blue " << c5;
        EXPECT_EQ((std::vector<int>{red[1], red[2], green[0], green[2], blue[0], blue[1]}),
                  (std::vector<int>{8, 16, 24, 33, 132, 140}))
            << "the other channels beside level " << c5;
        EXPECT_EQ((std::vector<int>{red[3], green[3], blue[3]}), (std::vector<int>{255, 255, 255}));
    }
}

// An exported picture read back and exported again is the same file, and reading it gives the
// pixels it was made from: the narrowing undoes the widening at every level.
TEST_F(Le7ToolTest, VhPicturesRoundTripThroughPng) {
    if (!png_supported()) GTEST_SKIP() << "this build converts no PNG";
    std::vector<std::uint16_t> pixels;
    for (std::uint16_t c = 0; c < 32; ++c)
        pixels.push_back(static_cast<std::uint16_t>(c << 10 | (31 - c) << 5 | (c * 7) % 32));
    put(dir_ / "a.vh", encode_vh(32, 1, pixels));
    ASSERT_EQ(run("vh-to-png " + at("a.vh") + " " + at("a.png")), 0) << errors_;
    ASSERT_EQ(run("png-to-vh " + at("a.png") + " " + at("b.vh")), 0) << errors_;
    EXPECT_EQ(get(dir_ / "b.vh"), get(dir_ / "a.vh"));
    ASSERT_EQ(run("vh-to-png " + at("b.vh") + " " + at("b.png")), 0) << errors_;
    EXPECT_EQ(get(dir_ / "b.png"), get(dir_ / "a.png"));
}

TEST_F(Le7ToolTest, FailuresExitNonZeroWithOneLine) {
    put(dir_ / "junk.bin", Bytes(40, 0x11));
    const char* cases[] = {"list /nonexistent/a.le7",
                           "list JUNK",
                           "extract JUNK OUT",
                           "pack /nonexistent/dir OUT",
                           "v12-to-png JUNK OUT",
                           "vh-to-png JUNK OUT",
                           "png-to-vh JUNK OUT",
                           "png-to-v12 OUT JUNK",
                           "list",
                           "frobnicate"};
    for (std::string c : cases) {
        for (const char* key : {"JUNK", "OUT"}) {
            for (auto pos = c.find(key); pos != std::string::npos; pos = c.find(key)) {
                c.replace(pos, std::string(key).size(), key[0] == 'J' ? at("junk.bin") : at("o"));
            }
        }
        EXPECT_NE(run(c), 0) << c;
        EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << c << ": " << errors_;
    }
}

// A damaged archive is never listed or extracted as if it were whole: one line says what failed
// and at which byte (of the file, or of the expanded directory).
TEST_F(Le7ToolTest, DamagedArchivesSayWhatFailedAndWhere) {
    // DATA\a.bin (its record at directory byte 16: the root's 12 bytes and "DATA"), DATA\b.bin.
    Le7Node root;
    root.name = "DATA";
    root.files = {{"a.bin", Bytes(100, 'a')}, {"b.bin", random_bytes(300, 3)}};
    const Bytes whole = write_le7_archive(root);
    struct Case {
        const char* what;
        const char* command;
        std::function<Bytes()> archive;
        const char* line;  // after "le7tool COMMAND: PATH: "
    };
    const Case cases[] = {
        {"root overwritten with zeros", "list",
         [&] {
             Bytes dir = le7test::directory_of(whole);
             std::fill(dir.begin(), dir.begin() + 12, 0);
             return le7test::with_directory(whole, dir);
         },
         "damaged header or directory at directory byte 12"},
        {"magic", "list",
         [&] {
             Bytes a = whole;
             a[0] = 'X';
             return a;
         },
         "not an LE-7 archive at byte 0"},
        {"header cut short", "list", [&] { return Bytes(whole.begin(), whole.begin() + 10); },
         "damaged header or directory at byte 10"},
        {"stored directory past the end", "list",
         [&] {
             Bytes a = whole;
             write_u32le(a.data() + 4, 0xFFFFFFF0u);
             return a;
         },
         "damaged header or directory at byte 4"},
        {"root's file list past the directory", "list",
         [&] {
             Bytes dir = le7test::directory_of(whole);
             write_u32le(dir.data() + 4, read_u32le(dir.data() + 4) + 1);
             return le7test::with_directory(whole, dir);
         },
         "damaged header or directory at directory byte 0"},
        {"unknown method", "extract",
         [&] {
             Bytes dir = le7test::directory_of(whole);
             dir[16 + 1] = 2;
             return le7test::with_directory(whole, dir);
         },
         "DATA\\a.bin: entry record or data damaged at directory byte 16"},
    };
    for (const Case& c : cases) {
        put(dir_ / "d.le7", c.archive());
        const std::string args = std::string(c.command) + " " + at("d.le7") +
                                 (std::string(c.command) == "extract" ? " " + at("out") : "");
        EXPECT_EQ(run(args), 1) << c.what;
        EXPECT_EQ(errors_,
                  "le7tool " + std::string(c.command) + ": " + at("d.le7") + ": " + c.line + "\n")
            << c.what;
        EXPECT_EQ(output_, "") << c.what;
    }
    EXPECT_EQ(run("list " + at("none.le7")), 1);
    EXPECT_EQ(errors_, "le7tool list: " + at("none.le7") + ": cannot be opened\n");
}

// A damaged picture is refused in one line naming the check that failed and its byte.
TEST_F(Le7ToolTest, DamagedPicturesSayWhatFailedAndWhere) {
    if (!png_supported()) GTEST_SKIP() << "this build converts no PNG";
    V12EncodeFrame f;
    f.width = 3;
    f.height = 2;
    f.indices = {1, 2, 3, 4, 5, 6};
    // The first row's length at byte 796 (header 8, one offset, one palette, the record 16),
    // its skip after it: a skip of 1 puts the run of 3 past the width.
    Bytes v12 = encode_v12({V12Palette{}}, {f});
    write_u16le(v12.data() + 798, 1);
    put(dir_ / "wide.v12", v12);
    Bytes vh = encode_vh(2, 2, {1, 2, 3, 4});
    write_u16le(vh.data() + 6, 3);  // three rows of two, but the pixels of two
    put(dir_ / "tall.vh", vh);
    struct Case {
        std::string args;
        std::string line;
    };
    const Case cases[] = {
        {"v12-to-png " + at("wide.v12") + " " + at("out"),
         "le7tool v12-to-png: " + at("wide.v12") +
             ": not a well-formed V12 image: coded row wider than its frame at byte 796\n"},
        {"vh-to-png " + at("tall.vh") + " " + at("out.png"),
         "le7tool vh-to-png: " + at("tall.vh") +
             ": not a well-formed VH picture: pixels past the end at byte 4\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), 1) << c.args;
        EXPECT_EQ(errors_, c.line) << c.args;
    }
}

// Without a PNG library the picture commands refuse with one line that says where they are.
TEST_F(Le7ToolTest, PngCommandsOfABuildWithoutPngSayWhereTheyAre) {
    if (png_supported()) GTEST_SKIP() << "this build converts PNG";
    put(dir_ / "a.vh", Bytes(40, 0x11));
    for (const std::string c : {"vh-to-png A OUT", "png-to-vh A OUT", "v12-to-png A OUT"}) {
        std::string line = c;
        line.replace(line.find('A'), 1, at("a.vh"));
        line.replace(line.find("OUT"), 3, at("out"));
        EXPECT_NE(run(line), 0) << c;
        EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << c << ": " << errors_;
        EXPECT_NE(errors_.find("Linux build"), std::string::npos) << c << ": " << errors_;
    }
}

}  // namespace
