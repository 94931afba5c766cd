// The checksum of save files, shared by the reader and the writer: the byte sum of a sequence
// times (m + K) in wrapping 32-bit arithmetic, with m = 0 replaced by a fixed non-zero value.
// Both fixed values live here only; a writer with another pair makes files the reader rejects.
#pragma once

#include <cstddef>
#include <cstdint>

// The fixed addend K.
inline constexpr std::uint32_t kSaveChecksumAddend = 0x2C6B3A15u;
// What a multiplier value of 0 becomes before K is added.
inline constexpr std::uint32_t kSaveChecksumZeroMultiplier = 0x00001E63u;

std::uint32_t save_checksum(const std::uint8_t* data, std::size_t size, std::uint32_t multiplier);
