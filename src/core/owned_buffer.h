// A byte block that either owns its memory or refers to memory owned elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct OwnedBuffer {
    static constexpr std::uint16_t kBorrowed = 0x8000;

    std::uint8_t* data = nullptr;
    std::int32_t size = 0;  // the size asked for, not the rounded allocation
    std::uint16_t flags = 0;

    OwnedBuffer() = default;
    ~OwnedBuffer() { release(); }
    OwnedBuffer(const OwnedBuffer&) = delete;
    OwnedBuffer& operator=(const OwnedBuffer&) = delete;

    // 0, or -1 with the out-of-memory flag set. A block of the same size already owned is
    // reused with its contents.
    [[nodiscard]] int allocate(std::int32_t bytes);
    void release();
    // Takes a block from the program's allocator (new std::uint8_t[]) as owned.
    void adopt(std::uint8_t* block, std::int32_t bytes);
    void borrow(std::uint8_t* block, std::int32_t bytes);
    bool borrowed() const { return (flags & kBorrowed) != 0; }
};

// Allocation from the program's general allocator without throwing: null on failure.
std::uint8_t* allocate_block(std::size_t bytes);
void free_block(std::uint8_t* block);

// A block from allocate_block() that frees itself; release() hands it on to an owner that frees
// it with free_block().
struct BlockFree {
    void operator()(std::uint8_t* block) const { free_block(block); }
};
using Block = std::unique_ptr<std::uint8_t[], BlockFree>;
