// The size computations of the string methods, with made-up sizes near and past the limits: no text of
// gigabytes is needed to see a wrapped size refused. The same tests run with the 32-bit size_t of the
// Windows build under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "host/growable_block.h"
#include "texttools/bytes/hex_coder.h"
#include "texttools/sizes.h"

namespace {

using namespace texttools;

constexpr std::uint64_t kMax = INT32_MAX;

TEST(CoderSizes, ConcatenationTotalStopsAtAHostString) {
    const std::size_t fits[] = {std::size_t{kMax} - 10, 10};
    EXPECT_EQ(ConcatenatedLength(fits), std::optional<std::size_t>(kMax));
    const std::size_t oneOver[] = {std::size_t{kMax} - 10, 11};
    EXPECT_EQ(ConcatenatedLength(oneOver), std::nullopt);
    // Six int32 lengths add up to more than a 32-bit size_t holds: the total must not wrap into range.
    const std::size_t six[] = {kMax, kMax, kMax, kMax, kMax, 4};
    EXPECT_EQ(ConcatenatedLength(six), std::nullopt);
    const std::size_t none[] = {0, 0};
    EXPECT_EQ(ConcatenatedLength(none), std::optional<std::size_t>(0));
}

TEST(CoderSizes, Utf16CountIsWholeUnitsWithinAHostString) {
    EXPECT_EQ(Utf16ResultCount(3), std::optional<std::size_t>(4));
    EXPECT_EQ(Utf16ResultCount(kMax - 1), std::optional<std::size_t>(kMax - 1));
    EXPECT_EQ(Utf16ResultCount(kMax), std::nullopt);  // raised to kMax + 1
    EXPECT_EQ(Utf16ResultCount(std::uint64_t{UINT32_MAX}), std::nullopt);
}

TEST(CoderSizes, BlocksAndScaledSizesDoNotWrap) {
    EXPECT_EQ(BlockSize(kMax, 5), std::optional<std::size_t>(std::uint64_t{kMax} + 5));
    EXPECT_EQ(BlockSize(kMax + 1, 0), std::nullopt);
    EXPECT_EQ(ScaledSize(10, 3, 10), std::optional<std::size_t>(40));
    // 3 × INT32_MAX + 10 wraps a 32-bit size_t to a small number; it must be refused there, not shrunk.
    const std::optional<std::size_t> urlBlock = ScaledSize(kMax, 3, 10);
    if (sizeof(std::size_t) == 4) {
        EXPECT_EQ(urlBlock, std::nullopt);
    } else {
        EXPECT_EQ(urlBlock, std::optional<std::size_t>(3 * kMax + 10));
    }
    EXPECT_EQ(ScaledSize(kMax + 1, 1, 0), std::nullopt);
    EXPECT_EQ(HostStringSize(kMax), std::optional<std::size_t>(kMax));
    EXPECT_EQ(HostStringSize(kMax + 1), std::nullopt);
}

TEST(CoderSizes, AnOutputBoundOfUnitsIsCountedIn64Bits) {
    // The HTML encoder's bound: a unit and 9 more for each of 2^29 units is 5 × 2^30 units, which a
    // 32-bit size_t would wrap to 2^30; there it is refused, as is anything whose bytes it cannot count.
    constexpr std::uint64_t kUnits = std::uint64_t{1} << 29;
    const std::optional<std::size_t> tenEach = GrownUnitCount(kUnits, 9 * kUnits);
    if (sizeof(std::size_t) == 4) {
        EXPECT_EQ(tenEach, std::nullopt);
    } else {
        EXPECT_EQ(tenEach, std::optional<std::size_t>(10 * kUnits));
    }
    EXPECT_EQ(GrownUnitCount(10, 5), std::optional<std::size_t>(15));
    EXPECT_EQ(GrownUnitCount(SIZE_MAX / 2 - 3, 3), std::optional<std::size_t>(SIZE_MAX / 2));
    EXPECT_EQ(GrownUnitCount(SIZE_MAX / 2 - 3, 4), std::nullopt);  // its bytes would be SIZE_MAX + 1
    EXPECT_EQ(GrownUnitCount(UINT64_MAX, 1), std::nullopt);
}

TEST(CoderSizes, GrowthKeepsAStepAndALimit) {
    EXPECT_EQ(host::GrownBlockSize(100, kMax), std::optional<std::size_t>(1124));
    EXPECT_EQ(host::GrownBlockSize(1 << 20, kMax), std::optional<std::size_t>((1 << 20) + (1 << 19)));
    EXPECT_EQ(host::GrownBlockSize(kMax, kMax), std::optional<std::size_t>(kMax + kMax / 2));
    EXPECT_EQ(host::GrownBlockSize(kMax + 1, kMax), std::nullopt);
    EXPECT_EQ(host::GrownBlockSize(5000, 4000), std::nullopt);
}

HexLayout Layout(std::int64_t group, std::int64_t groups, std::size_t startBytes = 0, std::size_t endBytes = 0,
                 std::size_t spacerBytes = 0) {
    static const unsigned char bytes[1] = {0};
    return {group, groups, {bytes, startBytes}, {bytes, endBytes}, {bytes, spacerBytes}, {bytes, 1}};
}

TEST(CoderSizes, HexLayoutSizeIsExact) {
    // 3 bytes, groups of 2, 4 groups a line, a blank between groups: one line of 8 digits and 3 spacers.
    EXPECT_EQ(HexLayoutSize(3, Layout(2, 4, 0, 0, 1)), std::optional<std::size_t>(11));
    // 16 bytes, 2 × 8: two full lines, each with "> " before and a line break after.
    EXPECT_EQ(HexLayoutSize(16, Layout(2, 8, 2, 1, 1)), std::optional<std::size_t>(2 * (2 + 16 + 7 + 1)));
    EXPECT_EQ(HexLayoutSize(0, Layout(2, 8)), std::optional<std::size_t>(0));
    EXPECT_EQ(HexLayoutSize(5, Layout(0, 8)), std::nullopt);
    EXPECT_EQ(HexLayoutSize(5, Layout(8, -1)), std::nullopt);
}

TEST(CoderSizes, HexLayoutSizeOfHugeLayoutsIsRefusedNotWrapped) {
    // 65536 × 65536 digits a line wraps a 32-bit product to 0, and a line count computed from it divides by
    // zero: the line alone is more than a host string.
    EXPECT_EQ(HexLayoutSize(1, Layout(65536, 65536)), std::nullopt);
    // A group of almost INT32_MAX digits fills one line that a host string can just hold ...
    EXPECT_EQ(HexLayoutSize(1, Layout(kMax - 2, 1)), std::optional<std::size_t>(kMax - 2));
    // ... but not with the line start and end around it, nor as two groups.
    EXPECT_EQ(HexLayoutSize(1, Layout(kMax - 2, 1, 2, 1)), std::nullopt);
    EXPECT_EQ(HexLayoutSize(1, Layout(kMax - 2, 2)), std::nullopt);
    // Many short lines whose total passes the limit.
    EXPECT_EQ(HexLayoutSize(kMax / 2, Layout(1, 1, 1, 1)), std::nullopt);
    // Spacers that alone would pass the limit.
    EXPECT_EQ(HexLayoutSize(1, Layout(1, kMax, 0, 0, 2)), std::nullopt);
}

}  // namespace
