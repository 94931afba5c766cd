/*
 * Keeps the global game-data record, fills it from a slot's save file and counts play time into
 * it. read_save_file checks the file in a fixed order. It checks the size and the header fields,
 * then a checksum over the stored block keyed by the header's key byte. It then unscrambles the
 * block, expands it with LZSS into the record, and checks the record's own checksum, kind and play
 * time. load_game_data folds the running time into the current record before reading, so a shorter
 * saved time cannot replace it. The play-time functions share a millisecond mark and a started
 * flag, and the first update only starts counting.
 */
#include "data/save_data.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/owned_buffer.h"
#include "core/status.h"
#include "data/file_handle.h"
#include "data/lzss.h"
#include "data/paths.h"
#include "data/save_checksum.h"
#include "host/host.h"

// Play time and every load read and write this buffer directly, so clearing or loading it also
// resets the counted time.
std::uint8_t g_game_data[kGameDataSize];

namespace {

// Holds a clock value rounded down to a whole second once an update has run.
std::uint32_t g_play_time_mark = 0;
// Kept apart from the mark: an update in the first second after the clock wraps rounds the
// mark down to 0, and that must not read as "not started" (the time until the next update
// would be lost).
bool g_play_time_started = false;

bool valid_kind(std::uint32_t kind) {
    return kind == kGameDataKindA || kind == kGameDataKindB;
}

}  // namespace

// Values outside the enumerators fall through to "unknown".
const char* save_check_name(SaveCheck check) {
    switch (check) {
        case SaveCheck::accepted:
            return "accepted";
        case SaveCheck::open_failed:
            return "the file cannot be opened";
        case SaveCheck::file_size:
            return "file size not above 32 and at most 10672 bytes";
        case SaveCheck::header_read:
            return "the header cannot be read";
        case SaveCheck::tag:
            return "bad tag (expected \"1A\")";
        case SaveCheck::header_kind:
            return "header kind not 100 or 110";
        case SaveCheck::record_size:
            return "header record size not 5336";
        case SaveCheck::block_length:
            return "block length not file size - 32";
        case SaveCheck::out_of_memory:
            return "out of memory for the block";
        case SaveCheck::block_read:
            return "the block cannot be read";
        case SaveCheck::block_checksum:
            return "block checksum mismatch";
        case SaveCheck::record_checksum:
            return "record checksum mismatch";
        case SaveCheck::header_checksum:
            return "header record checksum differs from the record's";
        case SaveCheck::record_kind:
            return "record kind not 100 or 110";
        case SaveCheck::play_time_zero:
            return "play time is 0";
    }
    return "unknown";
}

SaveCheck read_save_file(const char* path, std::uint8_t* record, SaveFileReport* report) {
    SaveFileReport local;
    // Writing through r fills either the caller's report or a throwaway one, so the later steps
    // need no null checks.
    SaveFileReport& r = report != nullptr ? *report : local;
    r = SaveFileReport{};
    // Zeroing first lets every early return leave an all-zero record; reject is needed only after
    // expansion has written into it.
    std::memset(record, 0, kGameDataSize);
    auto reject = [record](SaveCheck check) {
        std::memset(record, 0, kGameDataSize);
        return check;
    };

    FileHandle file;
    if (file.open(path, FileHandle::kModeRead) != 0) return SaveCheck::open_failed;
    r.file_size = file.size();
    // A file above 32 bytes makes the block at least 1 byte long, which the unscrambling loop
    // relies on when it starts from length - 1.
    if (r.file_size <= kSaveHeaderSize || r.file_size > kSaveMaxFileSize) {
        return SaveCheck::file_size;
    }

    std::uint8_t header[kSaveHeaderSize];
    // A short read counts as failure, just as a failed one does.
    if (file.read(kSaveHeaderSize, header) == 0 || file.transferred() != kSaveHeaderSize) {
        return SaveCheck::header_read;
    }
    // All fields are recorded before any of them is judged, so a rejected header still appears
    // whole in the report.
    r.header_kind = read_u16le(header + kSaveHeaderKindOffset);
    r.header_record_size = read_u32le(header + kSaveHeaderRecordSizeOffset);
    r.header_record_checksum = read_u32le(header + kSaveHeaderRecordChecksumOffset);
    r.header_block_checksum = read_u32le(header + kSaveHeaderBlockChecksumOffset);
    r.block_length = read_u32le(header + kSaveHeaderBlockLengthOffset);
    r.key = header[kSaveHeaderKeyOffset];
    if (header[0] != kSaveTag0 || header[1] != kSaveTag1) return SaveCheck::tag;
    if (!valid_kind(r.header_kind)) return SaveCheck::header_kind;
    if (r.header_record_size != kGameDataSize) return SaveCheck::record_size;
    // The block must fill the rest of the file exactly.
    if (r.block_length != r.file_size - kSaveHeaderSize) return SaveCheck::block_length;

    // The length is at most 10640 here, so the buffer is small and bounded.
    const std::uint32_t length = r.block_length;
    OwnedBuffer block;
    if (block.allocate(static_cast<std::int32_t>(length)) != 0) return SaveCheck::out_of_memory;
    if (file.read(length, block.data) == 0 || file.transferred() != length) {
        return SaveCheck::block_read;
    }
    file.close();

    // The checksum covers the bytes as stored, before unscrambling, with the key as multiplier.
    r.computed_block_checksum = save_checksum(block.data, length, r.key);
    if (r.computed_block_checksum != r.header_block_checksum) return SaveCheck::block_checksum;

    // Undo the running XOR from the end, so each byte still sees its stored predecessor.
    std::uint8_t* b = block.data;
    // Example with key 0x10 and stored bytes 0x12 0x35: 0x35 ^ 0x12 gives 0x27, then 0x12 ^ 0x10
    // gives 0x02.
    for (std::uint32_t i = length - 1; i > 0; --i) b[i] ^= b[i - 1];
    b[0] ^= r.key;

    // Any bytes the stream does not produce stay zero from the memset above.
    r.expanded_bytes = expand_lzss(record, kGameDataSize, b, length);
    block.release();

    r.record_checksum = read_u32le(record + kGameDataChecksumOffset);
    // The field is zeroed before summing so the checksum does not cover itself, and an accepted
    // record keeps it at 0; the play time serves as the multiplier.
    write_u32le(record + kGameDataChecksumOffset, 0);
    r.record_kind = read_u32le(record + kGameDataKindOffset);
    r.play_time = read_u32le(record + kGameDataPlayTimeOffset);
    r.computed_record_checksum = save_checksum(record, kGameDataSize, r.play_time);
    // Each failure from here on zeroes the expanded record again.
    if (r.computed_record_checksum != r.record_checksum) return reject(SaveCheck::record_checksum);
    if (r.header_record_checksum != r.record_checksum) return reject(SaveCheck::header_checksum);
    if (!valid_kind(r.record_kind)) return reject(SaveCheck::record_kind);
    if (r.play_time == 0) return reject(SaveCheck::play_time_zero);
    return SaveCheck::accepted;
}

void clear_game_data() {
    std::memset(g_game_data, 0, sizeof g_game_data);
}

int load_game_data() {
    // Folds the time since the mark into the current record before it is cleared, and takes that
    // total as the floor for the loaded value.
    update_play_time();
    const std::uint32_t running = play_time();
    clear_game_data();
    char name[32];
    std::snprintf(name, sizeof name, "save_tk%d.dat", save_slot_number());
    const SaveCheck check = read_save_file(make_data_path(name), g_game_data, nullptr);
    if (check == SaveCheck::out_of_memory) return -1;
    // Every failure other than memory is reported as having no save.
    if (check != SaveCheck::accepted) return 1;
    // The time counted before the load is never lost.
    if (play_time() < running) set_play_time(running);
    return 0;
}

std::uint32_t play_time() {
    return read_u32le(g_game_data + kGameDataPlayTimeOffset);
}

void set_play_time(std::uint32_t seconds) {
    write_u32le(g_game_data + kGameDataPlayTimeOffset, seconds);
}

void start_play_time() {
    g_play_time_mark = host::time_get_time();
    g_play_time_started = true;
}

void update_play_time() {
    // The first call only sets the mark and adds nothing.
    if (!g_play_time_started) {
        start_play_time();
        return;
    }
    const std::uint32_t now = host::time_get_time();
    const std::uint32_t before = play_time();
    // A clock below the mark has wrapped around since the mark was taken.
    const std::uint32_t elapsed_ms =
        now >= g_play_time_mark ? now - g_play_time_mark : (0xFFFFFFFFu - g_play_time_mark) + now;
    // Only whole seconds are added. With mark 1000 and now 3700, 2 seconds are added and the mark
    // moves to 3000, so the other 700 ms count at the next update.
    std::uint32_t after = before + elapsed_ms / 1000;
    // A sum that wrapped past 32 bits is held at the maximum.
    if (after < before) after = 0xFFFFFFFFu;
    set_play_time(after);
    g_play_time_mark = now / 1000 * 1000;
}

std::uint32_t play_time_mark() {
    return g_play_time_mark;
}

void set_play_time_mark(std::uint32_t mark) {
    g_play_time_mark = mark;
    // A mark of 0 makes the next update restart counting instead of adding time.
    g_play_time_started = mark != 0;
}
