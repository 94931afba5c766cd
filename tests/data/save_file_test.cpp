// Save files built by the writer, then damaged: each must be accepted or rejected at the
// right check, and a rejected one leaves the record all zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "data/save_test_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes valid(std::uint16_t kind = 110, std::uint32_t seconds = 3725, std::uint8_t key = 0x5A) {
    return make_save_file(kind, seconds, key);
}

// Patches a header field of a valid file.
Bytes with_u32(Bytes file, std::size_t offset, std::uint32_t delta) {
    write_u32le(file.data() + offset, read_u32le(file.data() + offset) + delta);
    return file;
}

// A record whose kind, play time and filler are set, sealed with its checksum.
Bytes sealed_record(std::uint32_t kind, std::uint32_t seconds) {
    Bytes record(kGameDataSize);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 7);
    write_u32le(record.data() + kGameDataKindOffset, kind);
    write_u32le(record.data() + kGameDataPlayTimeOffset, seconds);
    seal_game_record(record.data());
    return record;
}

// A record followed by 664 more bytes: its stream expands past the record. The record
// checksum covers only the first 5336 bytes, which is all the reader keeps.
Bytes overlong_stream() {
    Bytes data = sealed_record(110, 4242);
    data.resize(6000, 0xEE);
    return pack_save_file(data.data(), data.size(), 0x33);
}

// A valid file of exactly the largest size a reader takes (10672 bytes): a sealed record
// followed by bytes that do not compress, as many as make the block 10640 bytes long.
Bytes largest_accepted_file() {
    Bytes data = sealed_record(110, 5151);
    std::uint32_t noise = 12345;
    for (std::size_t extra = 0; extra < kSaveMaxFileSize; ++extra) {
        noise = noise * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>(noise >> 16));
        Bytes f = pack_save_file(data.data(), data.size(), 0x77);
        if (f.size() == 10672) return f;
        if (f.empty()) break;  // past the largest size
    }
    return {};
}

struct SaveCase {
    const char* name;
    std::function<Bytes()> make;
    SaveCheck check;
    std::uint32_t running_play_time;  // before the load
    std::uint32_t play_time_after;    // when accepted
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

const SaveCase kCases[] = {
    {"Exactly32Bytes",
     [] {
         Bytes f = valid();
         f.resize(32);
         return f;
     },
     SaveCheck::file_size, 0, 0},
    {"Bytes10673",
     [] {
         Bytes f = valid();
         f.resize(10673, 0);
         return f;
     },
     SaveCheck::file_size, 0, 0},
    {"Bytes33PassTheSizeCheck",
     [] {
         // The header of a valid file over a one-byte block: read, and refused further on.
         Bytes f = valid();
         write_u32le(f.data() + kSaveHeaderBlockLengthOffset, 1);
         f.resize(33);
         return f;
     },
     SaveCheck::block_checksum, 0, 0},
    {"Bytes10672", largest_accepted_file, SaveCheck::accepted, 0, 5151},
    {"BadTag",
     [] {
         Bytes f = valid();
         f[1] = 'B';
         return f;
     },
     SaveCheck::tag, 0, 0},
    {"HeaderKind101", [] { return with_u32(valid(), kSaveHeaderKindOffset, 1); },
     SaveCheck::header_kind, 0, 0},
    {"RecordSize5337", [] { return with_u32(valid(), kSaveHeaderRecordSizeOffset, 1); },
     SaveCheck::record_size, 0, 0},
    {"BlockLengthOneShort", [] { return with_u32(valid(), kSaveHeaderBlockLengthOffset, -1u); },
     SaveCheck::block_length, 0, 0},
    {"OneBlockByteChanged",
     [] {
         Bytes f = valid();
         f[kSaveHeaderSize + (f.size() - kSaveHeaderSize) / 2] ^= 0x10;
         return f;
     },
     SaveCheck::block_checksum, 0, 0},
    {"RecordChangedAfterSealing",
     [] {
         Bytes r = sealed_record(110, 3725);
         r[1000] ^= 0x01;
         return pack_save_file(r.data(), r.size(), 0x5A);
     },
     SaveCheck::record_checksum, 0, 0},
    {"HeaderRecordChecksumDiffers",
     [] { return with_u32(valid(), kSaveHeaderRecordChecksumOffset, 1); },
     SaveCheck::header_checksum, 0, 0},
    {"RecordKind101UnderHeaderKind110",
     [] {
         Bytes r = sealed_record(101, 3725);
         Bytes f = pack_save_file(r.data(), r.size(), 0x5A);
         write_u16le(f.data() + kSaveHeaderKindOffset, 110);
         return f;
     },
     SaveCheck::record_kind, 0, 0},
    {"PlayTimeZero", [] { return valid(110, 0); }, SaveCheck::play_time_zero, 0, 0},
    {"Kind100", [] { return valid(100); }, SaveCheck::accepted, 0, 3725},
    {"Kind110", [] { return valid(110); }, SaveCheck::accepted, 0, 3725},
    {"KeyZero", [] { return valid(110, 3725, 0); }, SaveCheck::accepted, 0, 3725},
    {"SavedBehindRunningTime", [] { return valid(110, 100); }, SaveCheck::accepted, 250, 250},
    {"SavedAheadOfRunningTime", [] { return valid(110, 400); }, SaveCheck::accepted, 250, 400},
    {"StreamExpandsPastRecord", overlong_stream, SaveCheck::accepted, 0, 4242},
};

class SaveFileCases : public SaveFolderTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFileCases, AcceptsOrRejectsAtTheRightCheck) {
    const SaveCase& c = GetParam();
    const Bytes file = c.make();
    ASSERT_FALSE(file.empty());
    put_save(file);

    Bytes record(kGameDataSize, 0xAB);
    SaveFileReport report;
    EXPECT_EQ(read_save_file(save_path().c_str(), record.data(), &report), c.check)
        << save_check_name(read_save_file(save_path().c_str(), record.data(), nullptr));

    std::fill(std::begin(g_game_data), std::end(g_game_data), 0xAB);
    set_play_time(c.running_play_time);
    const int result = load_game_data();
    if (c.check == SaveCheck::accepted) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(play_time(), c.play_time_after);
        EXPECT_EQ(read_u32le(g_game_data + kGameDataChecksumOffset), 0u);
        EXPECT_EQ(read_u32le(g_game_data + kGameDataKindOffset),
                  read_u16le(file.data() + kSaveHeaderKindOffset));
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(std::all_of(std::begin(g_game_data), std::end(g_game_data),
                                [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(
            std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Damaged, SaveFileCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SaveFolderTest, LoadedRecordCarriesEveryByteOfTheSave) {
    const Bytes record = sealed_record(100, 9876);
    put_save(pack_save_file(record.data(), record.size(), 0xC3));

    ASSERT_EQ(load_game_data(), 0);
    Bytes expected = record;
    write_u32le(expected.data() + kGameDataChecksumOffset, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), std::begin(g_game_data)));
}

TEST_F(SaveFolderTest, OverlongStreamFillsTheRecordAndStops) {
    Bytes data = sealed_record(110, 4242);
    Bytes expected(data.begin(), data.end());
    write_u32le(expected.data() + kGameDataChecksumOffset, 0);
    data.resize(6000, 0xEE);
    put_save(pack_save_file(data.data(), data.size(), 0x33));

    // The reader is given a record with a guard behind it that must stay untouched.
    Bytes buffer(6000, 0xCC);
    SaveFileReport report;
    ASSERT_EQ(read_save_file(save_path().c_str(), buffer.data(), &report), SaveCheck::accepted);
    EXPECT_EQ(report.expanded_bytes, kGameDataSize);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + kGameDataSize, buffer.end(),
                            [](std::uint8_t b) { return b == 0xCC; }));
}

TEST_F(SaveFolderTest, MissingSaveLeavesRecordZeroAndKeepsCounting) {
    set_play_time(77);
    backend_.advance(3000);
    EXPECT_EQ(load_game_data(), 1);
    EXPECT_EQ(play_time(), 0u);
    // The mark moved on at the load, so the seconds before it are not counted twice.
    EXPECT_EQ(play_time_mark(), 103000u);
}

TEST_F(SaveFolderTest, SlotNumberNamesTheFile) {
    g_settings.word = kDefaultSettingsWord | (4u << 3);  // slot 5
    put_save(valid());
    EXPECT_EQ(load_game_data(), 1);
    ASSERT_EQ(write_save_file((folder_ + "/save_tk5.dat").c_str(), valid(100, 61)), 0);
    EXPECT_EQ(load_game_data(), 0);
    EXPECT_EQ(play_time(), 61u);
}

}  // namespace
