/*
 * Takes a wrapping 32-bit byte sum and multiplies it by the adjusted multiplier, so the order of
 * the bytes never changes the result.
 */
#include "data/save_checksum.h"

std::uint32_t save_checksum(const std::uint8_t* data, std::size_t size, std::uint32_t multiplier) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += data[i];
    if (multiplier == 0) multiplier = kSaveChecksumZeroMultiplier;
    return sum * (multiplier + kSaveChecksumAddend);
}
