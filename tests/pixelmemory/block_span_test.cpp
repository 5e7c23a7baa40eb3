// The block arithmetic over made-up sizes: spans that wrap 64 bits are refused, backward walks that
// leave the block are refused, and a span fits an address space only when its last byte does without
// wrapping and within the largest object. The 32-bit cases use a made-up 32-bit space on every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "pixelmemory/block_span.h"

namespace {

using pixelmemory::BlockSpan;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// The second limit bounds a span's last offset, not its byte count: in the cases below a last
// offset of 0x7FFFFFFF fits and 0x80000000 does not.
constexpr pixelmemory::AddressSpace k32Bit = {0xFFFFFFFFu, 0x7FFFFFFFu};
constexpr pixelmemory::AddressSpace k64Bit = {UINT64_MAX, INT64_MAX};

// An expected span holds the offsets of its first and last byte, both inclusive, so one 3-byte
// pixel at offset 0 is {0, 2}. An empty optional means the arguments must be refused.
struct SpanCase {
    const char* what;
    std::int32_t offset, width, height, step;
    std::optional<BlockSpan> span;
};

// The last byte is offset + width * height * step - 1: 10 + 2 * 2 * 3 - 1 = 21. At step 4 the
// largest sizes need about 2^64 bytes, beyond a signed 64-bit offset, while step 1 stays near 2^62
// and is accepted.
TEST(BlockSpan, Packed) {
    const SpanCase cases[] = {
        {"one RGB pixel", 0, 1, 1, 3, BlockSpan{0, 2}},
        {"2 x 2 RGB after an offset", 10, 2, 2, 3, BlockSpan{10, 21}},
        {"width 0", 0, 0, 1, 4, std::nullopt},
        {"negative height", 0, 1, -1, 4, std::nullopt},
        {"negative offset", -1, 1, 1, 4, std::nullopt},
        {"past 32 bits", 0, 46341, 46341, 4, BlockSpan{0, 8589953123}},
        {"past 64 bits", kMax, kMax, kMax, 4, std::nullopt},
        {"just below 64 bits", kMax, kMax, kMax, 1, BlockSpan{kMax, kMax + (std::int64_t{kMax} * kMax - 1)}},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(pixelmemory::PackedSpan(c.offset, c.width, c.height, c.step), c.span) << c.what;
    }
}

// Pixel k reads the single byte at offset + k * step, so four pixels from 1 at stride 4 end at 1 +
// 3 * 4 = 13. A negative stride makes the last pixel the lowest byte, and the span is still given
// low end first. With one pixel the stride is never applied, which is why even kMin is accepted
// there.
TEST(BlockSpan, Strided) {
    const SpanCase cases[] = {
        {"stride 4 from offset 1", 1, 2, 2, 4, BlockSpan{1, 13}},
        {"stride 0 reads one byte", 5, 2, 2, 0, BlockSpan{5, 5}},
        {"backward walk to the first byte", 2, 3, 1, -1, BlockSpan{0, 2}},
        {"backward walk before the block", 0, 3, 1, -1, std::nullopt},
        {"backward by rows", 10, 1, 2, -10, BlockSpan{0, 10}},
        {"one byte too far back", 10, 1, 2, -11, std::nullopt},
        {"one pixel, any stride", kMax, 1, 1, kMin, BlockSpan{kMax, kMax}},
        {"past 64 bits forward", 0, kMax, kMax, kMax, std::nullopt},
        {"past 64 bits backward", kMax, kMax, kMax, kMin, std::nullopt},
        {"negative offset", -1, 1, 1, 1, std::nullopt},
        {"height 0", 0, 1, 0, 1, std::nullopt},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(pixelmemory::StridedSpan(c.offset, c.width, c.height, c.step), c.span) << c.what;
    }
}

struct FitCase {
    const char* what;
    std::uint64_t base;
    BlockSpan span;
    bool in32, in64;
};

// The address tested is base + last offset: 0x80000000 + 0x7FFFFFFF is exactly the top of the
// 32-bit space, and one byte more wraps to 0. The case at base 0x10000000 with last offset
// 0x80000000 stays below the top, so only the object limit can refuse it.
TEST(BlockSpan, FitsAddressSpace) {
    const FitCase cases[] = {
        {"small", 0x10000, {0, 99}, true, true},
        {"ends at the top", 0x80000000u, {0, 0x7FFFFFFF}, true, true},
        {"wraps past the top", 0x80000000u, {0, 0x80000000}, false, true},
        {"last address", 0xFFFFFFFFu, {0, 0}, true, true},
        {"one past the last address", 0xFFFFFFFFu, {0, 1}, false, true},
        {"larger than an object may be", 0x10000000, {0, 0x80000000}, false, true},
        {"4 x 46341 x 46341 bytes", 0x10000000, {0, 8589953123}, false, true},
        {"before the block", 0x10000, {-1, 0}, false, false},
        {"wraps 64 bits", UINT64_MAX - 10, {0, 11}, false, false},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(pixelmemory::SpanFits(c.base, c.span, k32Bit), c.in32) << c.what;
        EXPECT_EQ(pixelmemory::SpanFits(c.base, c.span, k64Bit), c.in64) << c.what;
    }
    // The cases above pass their own spaces, so this line alone ties kThisProcess to the pointer
    // size of the build.
    EXPECT_EQ(pixelmemory::kThisProcess.highestAddress, sizeof(void*) == 4 ? k32Bit.highestAddress : UINT64_MAX);
}

}  // namespace
