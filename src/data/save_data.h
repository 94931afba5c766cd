// The game-data record, the reader of the save file and the play-time clock.
#pragma once

#include <cstddef>
#include <cstdint>

// The 5336-byte game-data record, little-endian. Only the kind, the play time and the
// checksum are interpreted; every other byte is carried as it is.
inline constexpr std::size_t kGameDataSize = 5336;
inline constexpr std::size_t kGameDataKindOffset = 0;
inline constexpr std::size_t kGameDataPlayTimeOffset = 5196;
inline constexpr std::size_t kGameDataChecksumOffset = 5332;
inline constexpr std::uint32_t kGameDataKindA = 100;
inline constexpr std::uint32_t kGameDataKindB = 110;

extern std::uint8_t g_game_data[kGameDataSize];

// The save file: a 32-byte header, then the scrambled LZSS block.
inline constexpr std::size_t kSaveHeaderSize = 32;
inline constexpr std::uint32_t kSaveMaxFileSize = 2 * kGameDataSize;  // 10672
inline constexpr std::uint8_t kSaveTag0 = 0x31;                       // "1A"
inline constexpr std::uint8_t kSaveTag1 = 0x41;
inline constexpr std::size_t kSaveHeaderKindOffset = 2;            // 16 bits
inline constexpr std::size_t kSaveHeaderRecordSizeOffset = 4;      // 32 bits
inline constexpr std::size_t kSaveHeaderRecordChecksumOffset = 8;  // 32 bits
inline constexpr std::size_t kSaveHeaderBlockChecksumOffset = 12;  // 32 bits
inline constexpr std::size_t kSaveHeaderBlockLengthOffset = 16;    // 32 bits
inline constexpr std::size_t kSaveHeaderKeyOffset = 20;            // 8 bits

// The checks of a save file in the order the reader makes them; the first that fails is the
// reason it is rejected.
enum class SaveCheck {
    accepted,
    open_failed,      // missing or unreadable
    file_size,        // not 32 < size <= 10672; nothing was read
    header_read,      // the header could not be read whole
    tag,              // not "1A"
    header_kind,      // header kind not 100 or 110
    record_size,      // header record size not 5336
    block_length,     // block length not file size - 32
    out_of_memory,    // no buffer for the block (the out-of-memory flag is set)
    block_read,       // the block could not be read whole
    block_checksum,   // checksum of the stored block differs from the header
    record_checksum,  // checksum of the expanded record differs from its checksum field
    header_checksum,  // header record checksum differs from the record's checksum field
    record_kind,      // record kind not 100 or 110
    play_time_zero,   // record play time is 0
};

const char* save_check_name(SaveCheck check);

// What the reader saw, filled as far as it got; for diagnostics.
struct SaveFileReport {
    std::uint32_t file_size = 0;
    std::uint16_t header_kind = 0;
    std::uint32_t header_record_size = 0;
    std::uint32_t header_record_checksum = 0;
    std::uint32_t header_block_checksum = 0;
    std::uint32_t block_length = 0;
    std::uint8_t key = 0;
    std::uint32_t computed_block_checksum = 0;
    std::size_t expanded_bytes = 0;
    std::uint32_t record_checksum = 0;  // the value taken from the record's checksum field
    std::uint32_t computed_record_checksum = 0;
    std::uint32_t record_kind = 0;
    std::uint32_t play_time = 0;
};

// Reads and verifies the save file at `path` into `record` (kGameDataSize bytes). Accepted:
// the record with its checksum field set to 0. Otherwise the record is all zero. `report` may
// be null.
SaveCheck read_save_file(const char* path, std::uint8_t* record, SaveFileReport* report);

// Sets the whole record to zero.
void clear_game_data();
// Reads the save file of the current slot from the program folder into the record: 0 loaded,
// 1 no valid save file (the record is all zero), -1 out of memory (the record is all zero).
int load_game_data();

// The play time in seconds at its record offset.
std::uint32_t play_time();
void set_play_time(std::uint32_t seconds);

// The play-time clock. The mark is the millisecond clock value the next update counts from.
void start_play_time();
// Adds the whole seconds elapsed since the mark to the play time (saturating) and moves the
// mark to the current second.
void update_play_time();
std::uint32_t play_time_mark();
// Sets the mark directly; 0 means counting has not started.
void set_play_time_mark(std::uint32_t mark);
