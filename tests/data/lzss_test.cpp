// LZSS: known streams expand to known bytes, expansion stops at the end of the destination, and
// compressed data expands back within the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/lzss.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes expand(const Bytes& source, std::size_t capacity) {
    Bytes out(capacity, 0xCC);
    out.resize(expand_lzss(out.data(), out.size(), source.data(), source.size()));
    return out;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct Vector {
    const char* what;
    Bytes source;
    Bytes expected;
};

class LzssVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(LzssVectors, ExpandsToTheKnownBytes) {
    const Vector& v = GetParam();
    EXPECT_EQ(expand(v.source, 64), v.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzssVectors,
    ::testing::Values(
        // A flag byte, two literals, then a reference to 4078 of length 4 that overlaps itself.
        Vector{"overlapping_reference", {0x03, 0x41, 0x42, 0xEE, 0xF1}, text("ABABAB")},
        // The window starts zero-filled: position 0 holds zeros before anything is written.
        Vector{"reference_into_zero_window", {0x00, 0x00, 0x00}, {0, 0, 0}},
        Vector{"eight_literals", {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, text("ABCDEFGH")},
        // Literal 'A', then a reference of which only one byte arrived: nothing more is written.
        Vector{"truncated_reference", {0x01, 0x41, 0xEE}, text("A")},
        Vector{"flag_byte_alone", {0xFF}, {}}, Vector{"empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LzssExpand, StopsWhenTheDestinationIsFull) {
    const Bytes src = {0x03, 0x41, 0x42, 0xEE, 0xF1};
    Bytes guarded(8, 0xCC);
    EXPECT_EQ(expand_lzss(guarded.data(), 3, src.data(), src.size()), 3u);
    EXPECT_EQ(guarded, (Bytes{'A', 'B', 'A', 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}));
}

Bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    return b;
}

struct Sample {
    const char* what;
    Bytes data;
    bool shrinks;  // whether the compressor must find matches in it
};

class LzssRoundTrip : public ::testing::TestWithParam<Sample> {};

TEST_P(LzssRoundTrip, ExpandsBackAndStaysWithinTheBound) {
    const Bytes& data = GetParam().data;
    const Bytes packed = compress_lzss(data.data(), data.size());
    EXPECT_LE(packed.size(), data.size() + data.size() / 8 + 2);
    if (GetParam().shrinks) {
        EXPECT_LT(packed.size(), data.size() / 2);
    }
    EXPECT_EQ(expand(packed, data.size()), data);
}

Bytes repeated(const Bytes& unit, std::size_t times) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Data, LzssRoundTrip,
    ::testing::Values(
        Sample{"empty", {}, false}, Sample{"one_byte", {0x5A}, false},
        Sample{"random", random_bytes(200000, 1), false}, Sample{"zeros", Bytes(100000, 0), true},
        Sample{"text", repeated(text("The quick brown fox jumps over the lazy dog. "), 2000), true},
        // Repeats exactly one window apart: references whose source is the write position.
        Sample{"window_period", repeated(random_bytes(4096, 2), 6), true},
        Sample{"just_under_window_period", repeated(random_bytes(4095, 3), 6), true},
        // Starts with bytes that equal the zero-filled window, then ones that do not.
        Sample{"zeros_then_random",
               [] {
                   Bytes b(5000, 0);
                   Bytes r = random_bytes(5000, 4);
                   b.insert(b.end(), r.begin(), r.end());
                   return b;
               }(),
               false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LzssCompress, EmptyInputGivesAnEmptyStream) {
    EXPECT_TRUE(compress_lzss(nullptr, 0).empty());
}

}  // namespace
