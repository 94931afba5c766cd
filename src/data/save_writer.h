// Writes save files the reader accepts: for users who want one and for tests that damage one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sets the record's checksum field (kGameDataSize bytes): computed with the field at 0 and the
// record's play time as the multiplier. Returns the checksum.
std::uint32_t seal_game_record(std::uint8_t* record);

// The whole save file for `data`: compressed, scrambled under `key`, behind a header that takes
// the kind and the record checksum from the first kGameDataSize bytes of `data` (normally
// exactly a sealed record; longer data gives a stream that expands past the record). Empty if
// `data` is shorter than a record or the file would be larger than a reader accepts.
std::vector<std::uint8_t> pack_save_file(const std::uint8_t* data, std::size_t size,
                                         std::uint8_t key);

// A save file of an otherwise zero record with the given kind and play time.
std::vector<std::uint8_t> make_save_file(std::uint16_t kind, std::uint32_t play_time,
                                         std::uint8_t key);

// Writes bytes to a file: 0, or -1 if it cannot be created or written whole.
[[nodiscard]] int write_save_file(const char* path, const std::vector<std::uint8_t>& file);
