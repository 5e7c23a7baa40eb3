// Every SIMD kernel against the plain kernel of the same table entry, byte for byte: widths 0 to 67 and a few long rows,
// every start alignment within a 32-byte vector, rows that end right before a page that faults, copies
// onto their own memory, and the worked values of the pixel rules through every kernel of every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "composer/row_kernels.h"
#include "tests/composer/kernel_cases.h"
#include "tests/support/guarded_buffer.h"

namespace composertest {
namespace {

using composer::ChannelWeights;
using composer::KernelsFor;
using composer::PlainKernels;
using composer::SimdLevel;

constexpr std::int32_t kMaxWidth = 67;
constexpr int kAlignments = 64;  // AVX-512 aligns its loads or stores to 64 bytes

// A small deterministic generator: the same bytes on every run and platform.
class Bytes {
  public:
    explicit Bytes(std::uint32_t seed) : state_(seed | 1) {}
    std::uint8_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<std::uint8_t>(state_ >> 11);
    }
    void Fill(std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) p[i] = Next();
    }
    // Mostly arbitrary weights, with the end points 0 and 255 among them.
    ChannelWeights Colour() {
        ChannelWeights c;
        for (std::uint8_t& w : c.c) {
            const std::uint8_t pick = Next();
            w = pick < 32 ? 0 : pick > 223 ? 255 : Next();
        }
        return c;
    }

  private:
    std::uint32_t state_;
};

// The cases whose kernel at `level` is not the plain one: those are what a level adds.
std::vector<KernelCase> OwnCases(SimdLevel level) {
    std::vector<KernelCase> own;
    for (const KernelCase& c : AllKernelCases()) {
        if (c.KernelIn(KernelsFor(level)) != c.KernelIn(PlainKernels())) own.push_back(c);
    }
    return own;
}

std::string Where(SimdLevel level, const KernelCase& c, std::int32_t width, int alignment) {
    return std::string(NameOf(level)) + " " + c.Name() + ", width " + std::to_string(width) + ", alignment " +
           std::to_string(alignment);
}

// One row of each picture in a heap block of exactly its size, starting `alignment` bytes into it.
struct ExactRow {
    ExactRow(std::size_t bytes, int alignment)
        : block(new std::uint8_t[bytes + static_cast<std::size_t>(alignment)]), row(block.get() + alignment) {}
    std::unique_ptr<std::uint8_t[]> block;
    std::uint8_t* row;
};

TEST(RowKernels, EachSimdLevelAddsKernels) {
    if (SimdLevelsHere().empty()) GTEST_SKIP() << "no SIMD level on this processor";
    for (SimdLevel level : SimdLevelsHere()) EXPECT_FALSE(OwnCases(level).empty()) << NameOf(level);
}

// A rectangle too large for the caches is composed by AVX2's kernels even where AVX-512 is present;
// every other level keeps its own table at every size.
TEST(RowKernels, LargeRectanglesLeaveAvx512ForAvx2) {
    using composer::KernelsForRectangle;
    constexpr std::int64_t kLarge = composer::kAvx512LargestBytes;
    EXPECT_EQ(&KernelsFor(SimdLevel::Avx512), &KernelsForRectangle(SimdLevel::Avx512, kLarge - 1));
    EXPECT_EQ(&KernelsFor(SimdLevel::Avx2), &KernelsForRectangle(SimdLevel::Avx512, kLarge));
    EXPECT_NE(&KernelsFor(SimdLevel::Avx512), &KernelsFor(SimdLevel::Avx2));
    for (SimdLevel level : {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        EXPECT_EQ(&KernelsFor(level), &KernelsForRectangle(level, INT64_MAX)) << NameOf(level);
    }
}

// Widths 0 to kMaxWidth, and a few rows long enough for the paths that only long rows take (a 24-bit
// copy of 2048 bytes or more goes through the processor's string copy).
std::vector<std::int32_t> WidthsToTry() {
    std::vector<std::int32_t> widths;
    for (std::int32_t width = 0; width <= kMaxWidth; ++width) widths.push_back(width);
    widths.insert(widths.end(), {682, 683, 700, 1365});
    return widths;
}

TEST(RowKernels, SimdEqualsPlainAtEveryWidthAndAlignment) {
    Bytes random(0x5EED);
    for (SimdLevel level : SimdLevelsHere()) {
        for (const KernelCase& c : OwnCases(level)) {
            for (std::int32_t width : WidthsToTry()) {
                for (int alignment = 0; alignment < kAlignments; ++alignment) {
                    const auto n = static_cast<std::size_t>(width);
                    // Different alignments for the three rows, so that their relative offsets vary too.
                    ExactRow image(n * c.imageBytes, alignment);
                    ExactRow mask(n * std::max(c.maskBytes, 1), (alignment * 5 + 3) % kAlignments);
                    ExactRow expected(n * c.destBytes, (alignment * 11 + 7) % kAlignments);
                    ExactRow actual(n * c.destBytes, (alignment * 7 + 1) % kAlignments);
                    random.Fill(image.row, n * c.imageBytes);
                    random.Fill(mask.row, n * std::max(c.maskBytes, 1));
                    random.Fill(expected.row, n * c.destBytes);
                    std::memcpy(actual.row, expected.row, n * c.destBytes);
                    const ChannelWeights colour = random.Colour();

                    c.Run(PlainKernels(), image.row, mask.row, expected.row, width, colour);
                    c.Run(KernelsFor(level), image.row, mask.row, actual.row, width, colour);
                    ASSERT_EQ(0, std::memcmp(expected.row, actual.row, n * c.destBytes))
                        << Where(level, c, width, alignment);
                }
            }
        }
    }
}

TEST(RowKernels, SimdStaysInsideRowsThatEndAtAGuardPage) {
    const std::size_t capacity = static_cast<std::size_t>(kMaxWidth) * 4;
    support::GuardedBuffer image(capacity), mask(capacity), actual(capacity);
    std::vector<std::uint8_t> expected(capacity);
    Bytes random(0xFACE);
    for (SimdLevel level : SimdLevelsHere()) {
        for (const KernelCase& c : OwnCases(level)) {
            for (std::int32_t width = 0; width <= kMaxWidth; ++width) {
                const auto n = static_cast<std::size_t>(width);
                std::uint8_t* imageRow = image.Place(n * c.imageBytes);
                std::uint8_t* maskRow = mask.Place(n * std::max(c.maskBytes, 1));
                std::uint8_t* destRow = actual.Place(n * c.destBytes);
                random.Fill(imageRow, n * c.imageBytes);
                random.Fill(maskRow, n * std::max(c.maskBytes, 1));
                random.Fill(destRow, n * c.destBytes);
                std::memcpy(expected.data(), destRow, n * c.destBytes);
                const ChannelWeights colour = random.Colour();

                c.Run(PlainKernels(), imageRow, maskRow, expected.data(), width, colour);
                c.Run(KernelsFor(level), imageRow, maskRow, destRow, width, colour);
                ASSERT_EQ(0, std::memcmp(expected.data(), destRow, n * c.destBytes)) << Where(level, c, width, 0);
            }
        }
    }
}

// A copy within one picture: the destination at or before its source in the same memory, as the frame
// hands such rows to the kernels (it walks the other order itself). The result must be the plain copy of
// the source as it was before the call, as memmove gives.
TEST(RowKernels, SimdCopiesOntoTheirOwnMemoryAsMemmoveDoes) {
    Bytes random(0xD1CE);
    constexpr int kShifts[] = {0,  1,  2,  3,  4,  5,  7,  8,  12,  15,  16,  17, 24,
                               31, 32, 33, 48, 63, 64, 65, 96, 127, 128, 129, 160};
    for (SimdLevel level : SimdLevelsHere()) {
        for (const KernelCase& c : OwnCases(level)) {
            if (!c.Copies() || c.imageBytes != c.destBytes) continue;
            for (std::int32_t width : WidthsToTry()) {
                for (int alignment = 0; alignment < kAlignments; ++alignment) {
                    for (int shift : kShifts) {
                        const std::size_t rowBytes = static_cast<std::size_t>(width) * c.destBytes;
                        ExactRow actual(rowBytes + static_cast<std::size_t>(shift), alignment);
                        random.Fill(actual.row, rowBytes + shift);
                        std::vector<std::uint8_t> expected(actual.row, actual.row + rowBytes + shift);
                        const std::vector<std::uint8_t> source(expected.begin() + shift, expected.end());
                        c.Run(PlainKernels(), source.data(), nullptr, expected.data(), width);
                        c.Run(KernelsFor(level), actual.row + shift, nullptr, actual.row, width);
                        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), actual.row))
                            << Where(level, c, width, alignment) << ", source " << shift
                            << " bytes after the destination";
                    }
                }
            }
        }
    }
}

// --- Worked values ---------------------------------------------------------------------------------------

// One channel's inputs and the value the rule gives.
struct Worked {
    std::uint8_t weight;  // M for the mask combine, C for the mask colour
    std::uint8_t kept;    // D
    std::uint8_t taken;   // I
    std::uint8_t result;
};

// (M, D, I) -> new D of the mask combine; the same numbers hold for a mask colour of weight M.
constexpr Worked kBlendWorked[] = {
    {255, 17, 230, 17}, {255, 0, 255, 0}, {0, 17, 230, 230},  {0, 255, 0, 0},      {128, 0, 255, 127},
    {128, 255, 0, 128}, {1, 0, 255, 254}, {254, 255, 0, 254}, {64, 100, 200, 174},
};

// Levels to run worked values through: plain and every SIMD level here.
std::vector<SimdLevel> AllLevelsHere() {
    std::vector<SimdLevel> levels = {SimdLevel::Plain};
    for (SimdLevel level : SimdLevelsHere()) levels.push_back(level);
    return levels;
}

// Pixel x of a row of `bytes` bytes per pixel, all three channels set to `value` and a fourth byte 0x77.
void SetPixel(std::vector<std::uint8_t>& row, int bytes, int x, std::uint8_t value) {
    std::uint8_t* p = row.data() + x * bytes;
    p[0] = p[1] = p[2] = value;
    if (bytes == 4) p[3] = 0x77;
}

TEST(RowKernels, MaskCombineGivesTheWorkedValues) {
    // Each worked triple in its own pixel, repeated so that block and tail paths both see them.
    constexpr int kCount = static_cast<int>(std::size(kBlendWorked));
    constexpr int kWidth = 2 * kCount + 3;
    for (SimdLevel level : AllLevelsHere()) {
        for (const KernelCase& c : AllKernelCases()) {
            if (c.rule != Rule::Mask) continue;
            std::vector<std::uint8_t> image(kWidth * 4), mask(kWidth * 4), dest(kWidth * 4);
            for (int x = 0; x < kWidth; ++x) {
                const Worked& w = kBlendWorked[x % kCount];
                SetPixel(image, c.imageBytes, x, w.taken);
                SetPixel(mask, c.maskBytes, x, w.weight);
                SetPixel(dest, c.destBytes, x, w.kept);
            }
            c.Run(KernelsFor(level), image.data(), mask.data(), dest.data(), kWidth);
            for (int x = 0; x < kWidth; ++x) {
                const Worked& w = kBlendWorked[x % kCount];
                for (int channel = 0; channel < 3; ++channel) {
                    EXPECT_EQ(dest[x * c.destBytes + channel], w.result)
                        << NameOf(level) << " " << c.Name() << " pixel " << x << " (M, D, I) = (" << int{w.weight}
                        << ", " << int{w.kept} << ", " << int{w.taken} << ")";
                }
                if (c.destBytes == 4) {
                    EXPECT_EQ(dest[x * 4 + 3], 0) << NameOf(level) << " " << c.Name();
                }
            }
        }
    }
}

struct ColourWorked {
    const char* what;
    Rule rule;
    std::array<std::uint8_t, 3> image;
    std::uint8_t dest;  // every channel
    ChannelWeights colour;
    std::array<std::uint8_t, 3> result;
};

const ColourWorked kColourWorked[] = {
    {"black image paints the colour", Rule::ForeColour, {0, 0, 0}, 99, {{10, 20, 30}}, {10, 20, 30}},
    {"white image keeps the destination", Rule::ForeColour, {255, 255, 255}, 99, {{10, 20, 30}}, {99, 99, 99}},
    {"grey 254 is not 255", Rule::ForeColour, {255, 255, 254}, 0, {{255, 255, 255}}, {1, 1, 1}},
    {"grey of 30, 60, 90 is 60", Rule::ForeColour, {30, 60, 90}, 200, {{0, 0, 0}}, {47, 47, 47}},
    {"equal sums give equal greys", Rule::ForeColour, {90, 60, 30}, 200, {{0, 0, 0}}, {47, 47, 47}},
    {"weight 128 towards the image", Rule::MaskColour, {255, 255, 255}, 0, {{128, 128, 128}}, {127, 127, 127}},
    {"weight 128 towards the destination", Rule::MaskColour, {0, 0, 0}, 255, {{128, 128, 128}}, {128, 128, 128}},
    {"weights 0 copy the image", Rule::MaskColour, {1, 2, 3}, 200, {{0, 0, 0}}, {1, 2, 3}},
    {"weights 255 keep the destination", Rule::MaskColour, {1, 2, 3}, 200, {{255, 255, 255}}, {200, 200, 200}},
    {"each channel its own weight", Rule::MaskColour, {0, 0, 0}, 255, {{0, 255, 128}}, {0, 255, 128}},
};

TEST(RowKernels, ColourCombinesGiveTheWorkedValues) {
    constexpr int kWidth = 11;  // two blocks and a tail
    for (SimdLevel level : AllLevelsHere()) {
        for (const KernelCase& c : AllKernelCases()) {
            for (const ColourWorked& w : kColourWorked) {
                if (c.rule != w.rule) continue;
                std::vector<std::uint8_t> image(kWidth * 4, 0xEE), dest(kWidth * 4, 0xEE);
                for (int x = 0; x < kWidth; ++x) {
                    std::copy(w.image.begin(), w.image.end(), image.begin() + x * c.imageBytes);
                    SetPixel(dest, c.destBytes, x, w.dest);
                }
                c.Run(KernelsFor(level), image.data(), nullptr, dest.data(), kWidth, w.colour);
                for (int x = 0; x < kWidth; ++x) {
                    for (int channel = 0; channel < 3; ++channel) {
                        EXPECT_EQ(dest[x * c.destBytes + channel], w.result[channel])
                            << NameOf(level) << " " << c.Name() << ": " << w.what << ", pixel " << x;
                    }
                    if (c.destBytes == 4) {
                        EXPECT_EQ(dest[x * 4 + 3], 0) << NameOf(level) << " " << c.Name();
                    }
                }
            }
        }
    }
}

TEST(RowKernels, CopiesTakeTheColourBytesAndClearTheFourth) {
    constexpr int kWidth = 37;
    Bytes random(0xC0FE);
    for (SimdLevel level : AllLevelsHere()) {
        for (const KernelCase& c : AllKernelCases()) {
            if (!c.Copies()) continue;
            std::vector<std::uint8_t> source(kWidth * 4), dest(kWidth * 4);
            random.Fill(source.data(), source.size());
            random.Fill(dest.data(), dest.size());
            c.Run(KernelsFor(level), source.data(), nullptr, dest.data(), kWidth);
            for (int x = 0; x < kWidth; ++x) {
                for (int channel = 0; channel < 3; ++channel) {
                    ASSERT_EQ(dest[x * c.destBytes + channel], source[x * c.imageBytes + channel])
                        << NameOf(level) << " " << c.Name() << " pixel " << x;
                }
                if (c.destBytes == 4) {
                    ASSERT_EQ(dest[x * 4 + 3], 0) << NameOf(level) << " " << c.Name();
                }
            }
        }
    }
}

}  // namespace
}  // namespace composertest
