/*
 * Owns or borrows byte blocks from a non-throwing new[]; the borrowed flag decides whether release
 * frees, and adopt, borrow and any allocate that does not reuse its block release the old block
 * first.
 */
#include "core/owned_buffer.h"

#include <new>

#include "core/status.h"

std::uint8_t* allocate_block(std::size_t bytes) {
    return new (std::nothrow) std::uint8_t[bytes == 0 ? 1 : bytes];
}

void free_block(std::uint8_t* block) {
    delete[] block;
}

int OwnedBuffer::allocate(std::int32_t bytes) {
    if (!borrowed() && data != nullptr && size == bytes) {
        flags = 0;
        return 0;
    }
    release();
    if (bytes < 0) {
        set_out_of_memory();
        return -1;
    }
    // Blocks are rounded up to whole 8-byte units.
    std::size_t rounded = (static_cast<std::size_t>(bytes) + 7) & ~static_cast<std::size_t>(7);
    std::uint8_t* block = allocate_block(rounded);
    if (block == nullptr) {
        set_out_of_memory();
        return -1;
    }
    data = block;
    size = bytes;
    flags = 0;
    return 0;
}

void OwnedBuffer::release() {
    // Borrowed memory belongs elsewhere and is only forgotten here.
    if (data != nullptr && !borrowed()) free_block(data);
    data = nullptr;
    size = 0;
    flags = 0;
}

void OwnedBuffer::adopt(std::uint8_t* block, std::int32_t bytes) {
    release();
    data = block;
    size = block ? bytes : 0;
}

void OwnedBuffer::borrow(std::uint8_t* block, std::int32_t bytes) {
    release();
    data = block;
    size = block ? bytes : 0;
    flags = block ? kBorrowed : 0;
}
