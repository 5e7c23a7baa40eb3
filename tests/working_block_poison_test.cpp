// Under AddressSanitizer a working block inside its object lends out only the bytes asked for: a write
// past them is reported, though it stays inside the object's 256 inline bytes. Growing within those
// bytes lends more of them.
#include <gtest/gtest.h>

#include "host/growable_block.h"
#include "host/working_memory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)

TEST(WorkingBlockPoisonDeathTest, AWritePastTheBytesAskedForIsReported) {
    EXPECT_DEATH(
        {
            host::WorkingBlock block(10);
            volatile unsigned char* bytes = block.data();
            bytes[10] = 1;
        },
        "use-after-poison");
}

TEST(WorkingBlockPoisonDeathTest, AGrowableBlockLendsWhatItReservesAndNoMore) {
    host::GrowableBlock block(16, {64});
    ASSERT_TRUE(block.Reserve(40, 16));
    EXPECT_EQ(block.capacity(), 40u);
    volatile unsigned char* bytes = block.data();
    bytes[39] = 1;  // reserved: no report
    EXPECT_DEATH(bytes[40] = 1, "use-after-poison");
}

TEST(WorkingBlockPoisonTest, BytesKeptWhenTheBlockLeavesTheObject) {
    host::GrowableBlock block(200, {64});
    for (std::size_t i = 0; i < 200; ++i) block.data()[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(block.Reserve(300, 200));
    for (std::size_t i = 0; i < 200; ++i) ASSERT_EQ(block.data()[i], static_cast<unsigned char>(i)) << i;
}

#endif

}  // namespace
