// LZSS as the archive and the save files use it: a 4096-byte window that starts zero-filled,
// write position 4078, flag bytes read from bit 0 (1 = literal), two-byte references of 12-bit
// window position and 4-bit length (3 to 18 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Expands source into at most dest_capacity bytes; returns the number written. Zero-filled
// window, write position 4078, overlapping references byte by byte; stops when the source is
// exhausted (a partial reference is not written) or the destination is full.
std::size_t expand_lzss(std::uint8_t* destination, std::size_t dest_capacity,
                        const std::uint8_t* source, std::size_t source_length);

// Our compressor: streams expand_lzss reads; hash-chain match finder (10 MiB in seconds);
// output never larger than size + size/8 + 2.
std::vector<std::uint8_t> compress_lzss(const std::uint8_t* data, std::size_t size);
