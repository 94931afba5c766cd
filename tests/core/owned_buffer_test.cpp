// Owned memory blocks: reuse of a block of the same size, borrowed blocks never freed, and a
// failed allocation setting the out-of-memory status.
#include "core/owned_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/status.h"

namespace {

TEST(OwnedBuffer, ReusesSameSizeAndNeverFreesBorrowed) {
    OwnedBuffer b;
    ASSERT_EQ(b.allocate(13), 0);
    EXPECT_EQ(b.size, 13);
    std::memset(b.data, 0x5A, 16);  // the block is rounded up to 16 bytes
    std::uint8_t* first = b.data;
    ASSERT_EQ(b.allocate(13), 0);
    EXPECT_EQ(b.data, first);
    EXPECT_EQ(b.data[12], 0x5A) << "contents kept";
    ASSERT_EQ(b.allocate(14), 0);
    EXPECT_EQ(b.size, 14);

    std::uint8_t outside[4] = {1, 2, 3, 4};
    b.borrow(outside, 4);
    EXPECT_TRUE(b.borrowed());
    ASSERT_EQ(b.allocate(4), 0);  // a borrowed block is not reused or freed, but replaced
    EXPECT_NE(b.data, outside);
    EXPECT_FALSE(b.borrowed());
    b.borrow(outside, 4);
    b.release();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(outside[3], 4);
}

TEST(OwnedBuffer, FailedAllocationSetsOutOfMemoryAndLeavesItEmpty) {
    g_status_word = 0;
    OwnedBuffer b;
    EXPECT_EQ(b.allocate(-1), -1);
    EXPECT_TRUE(out_of_memory());
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0);
    g_status_word = 0;
}

}  // namespace
