/*
 * Builds save files: seal_game_record fixes a record's checksum, pack_save_file compresses it,
 * scrambles it under a one-byte key and puts a header in front, and write_save_file stores the
 * bytes. A record must be sealed before packing, because the header copies the record's checksum
 * field as it stands.
 */
#include "data/save_writer.h"

#include <algorithm>

#include "core/bytes.h"
#include "data/file_handle.h"
#include "data/lzss.h"
#include "data/save_checksum.h"
#include "data/save_data.h"

std::uint32_t seal_game_record(std::uint8_t* record) {
    // The field is zeroed first, so the sum does not depend on whatever the field held before.
    write_u32le(record + kGameDataChecksumOffset, 0);
    const std::uint32_t checksum =
        save_checksum(record, kGameDataSize, read_u32le(record + kGameDataPlayTimeOffset));
    write_u32le(record + kGameDataChecksumOffset, checksum);
    return checksum;
}

std::vector<std::uint8_t> pack_save_file(const std::uint8_t* data, std::size_t size,
                                         std::uint8_t key) {
    if (size < kGameDataSize) return {};
    std::vector<std::uint8_t> block = compress_lzss(data, size);
    // The limit leaves room for the header, so the finished file never exceeds kSaveMaxFileSize;
    // an empty compressed stream also gives no file.
    if (block.empty() || block.size() > kSaveMaxFileSize - kSaveHeaderSize) return {};

    // Running XOR: each stored byte is the key and every stream byte up to it.
    std::uint8_t running = key;
    for (std::uint8_t& b : block) {
        running ^= b;
        b = running;
    }

    std::vector<std::uint8_t> file(kSaveHeaderSize + block.size(), 0);
    std::uint8_t* header = file.data();
    header[0] = kSaveTag0;
    header[1] = kSaveTag1;
    // Only the low 16 bits of the record's 32-bit kind go in the header: a kind of 0x00010002 is
    // stored as 2.
    write_u16le(header + kSaveHeaderKindOffset,
                static_cast<std::uint16_t>(read_u32le(data + kGameDataKindOffset)));
    write_u32le(header + kSaveHeaderRecordSizeOffset, static_cast<std::uint32_t>(kGameDataSize));
    write_u32le(header + kSaveHeaderRecordChecksumOffset,
                read_u32le(data + kGameDataChecksumOffset));
    // Sums the scrambled block, not the plain one, with the key as the third argument.
    write_u32le(header + kSaveHeaderBlockChecksumOffset,
                save_checksum(block.data(), block.size(), key));
    write_u32le(header + kSaveHeaderBlockLengthOffset, static_cast<std::uint32_t>(block.size()));
    header[kSaveHeaderKeyOffset] = key;
    std::copy(block.begin(), block.end(), file.begin() + kSaveHeaderSize);
    return file;
}

std::vector<std::uint8_t> make_save_file(std::uint16_t kind, std::uint32_t play_time,
                                         std::uint8_t key) {
    std::vector<std::uint8_t> record(kGameDataSize, 0);
    write_u32le(record.data() + kGameDataKindOffset, kind);
    write_u32le(record.data() + kGameDataPlayTimeOffset, play_time);
    seal_game_record(record.data());
    return pack_save_file(record.data(), record.size(), key);
}

int write_save_file(const char* path, const std::vector<std::uint8_t>& file) {
    if (file.empty()) return -1;
    FileHandle out;
    if (out.open(path, FileHandle::kModeWrite) != 0) return -1;
    const int ok = out.write(static_cast<std::uint32_t>(file.size()), file.data());
    out.close();
    // write reports success with a nonzero value, which is turned here into 0.
    return ok != 0 ? 0 : -1;
}
