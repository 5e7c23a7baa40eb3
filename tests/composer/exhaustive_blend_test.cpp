// Every blend kernel of every level, plain ones included, exact over all 2^24 byte triples of its rule:
// (M, D, I) for the mask combine, (C, D, I) for the mask colour, (G, D, C) for the fore colour, with
// the expected bytes from plain division. The whole domain runs as a few long rows, so each kernel
// takes a fraction of a second even in a sanitized debug build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "composer/row_kernels.h"
#include "tests/composer/kernel_cases.h"

namespace composertest {
namespace {

using composer::ChannelWeights;
using composer::SimdLevel;

constexpr std::uint32_t kTriples = 1u << 24;

// blend[(w << 16) | (kept << 8) | taken] = (w * kept + (255 - w) * taken) / 255, every triple.
const std::vector<std::uint8_t>& BlendTable() {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(kTriples);
        for (std::uint32_t i = 0; i < kTriples; ++i) {
            const std::uint32_t w = i >> 16, kept = (i >> 8) & 0xFF, taken = i & 0xFF;
            t[i] = static_cast<std::uint8_t>((w * kept + (255 - w) * taken) / 255);
        }
        return t;
    }();
    return table;
}

std::uint8_t Blend(std::uint32_t weight, std::uint32_t kept, std::uint32_t taken) {
    return BlendTable()[(weight << 16) | (kept << 8) | taken];
}

// Every distinct blend kernel here, each once, from the plain table and each SIMD level's.
struct Subject {
    SimdLevel level;
    KernelCase kernelCase;
};
std::vector<Subject> BlendSubjects(Rule rule) {
    std::vector<Subject> subjects;
    std::set<const void*> seen;
    std::vector<SimdLevel> levels = {SimdLevel::Plain};
    for (SimdLevel level : SimdLevelsHere()) levels.push_back(level);
    for (SimdLevel level : levels) {
        for (const KernelCase& c : AllKernelCases()) {
            if (c.rule == rule && seen.insert(c.KernelIn(composer::KernelsFor(level))).second) {
                subjects.push_back({level, c});
            }
        }
    }
    return subjects;
}

std::string Name(const Subject& s) { return std::string(NameOf(s.level)) + " " + s.kernelCase.Name(); }

// Sets the three channels of pixel x; a fourth byte gets a value the kernels must not care about.
void Put(std::vector<std::uint8_t>& row, int bytes, std::size_t x, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    std::uint8_t* p = row.data() + x * bytes;
    p[0] = b0;
    p[1] = b1;
    p[2] = b2;
    if (bytes == 4) p[3] = static_cast<std::uint8_t>(x * 37);
}

constexpr std::size_t kSame = static_cast<std::size_t>(-1);

// The index of the first byte where the two rows differ, or kSame. One comparison per row rather than
// an assertion per byte keeps the sanitized build quick.
std::size_t FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
    const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return at.first == actual.end() ? kSame : static_cast<std::size_t>(at.first - actual.begin());
}

TEST(ExhaustiveBlend, MaskCombineIsExactForEveryTriple) {
    // Channel c of pixel p carries triple t = 3p + c: I = t & 255, D = (t >> 8) & 255, M = t >> 16.
    const std::size_t pixels = (kTriples + 2) / 3;
    const auto triple = [](std::size_t p, int c) { return static_cast<std::uint32_t>((3 * p + c) % kTriples); };
    for (const Subject& s : BlendSubjects(Rule::Mask)) {
        const KernelCase& c = s.kernelCase;
        std::vector<std::uint8_t> image(pixels * c.imageBytes), mask(pixels * c.maskBytes), dest(pixels * c.destBytes);
        for (std::size_t p = 0; p < pixels; ++p) {
            const std::uint32_t t0 = triple(p, 0), t1 = triple(p, 1), t2 = triple(p, 2);
            Put(image, c.imageBytes, p, t0 & 0xFF, t1 & 0xFF, t2 & 0xFF);
            Put(dest, c.destBytes, p, (t0 >> 8) & 0xFF, (t1 >> 8) & 0xFF, (t2 >> 8) & 0xFF);
            Put(mask, c.maskBytes, p, t0 >> 16, t1 >> 16, t2 >> 16);
        }
        c.Run(composer::KernelsFor(s.level), image.data(), mask.data(), dest.data(), static_cast<std::int32_t>(pixels));
        std::vector<std::uint8_t> expected(dest.size(), 0);  // fourth bytes 0
        for (std::size_t p = 0; p < pixels; ++p) {
            for (int ch = 0; ch < 3; ++ch) expected[p * c.destBytes + ch] = BlendTable()[triple(p, ch)];
        }
        const std::size_t at = FirstDifference(dest, expected);
        const std::uint32_t t = triple(at / c.destBytes, static_cast<int>(at % c.destBytes));
        ASSERT_EQ(at, kSame) << Name(s) << ": byte " << at % c.destBytes << " of (M, D, I) = (" << (t >> 16) << ", "
                             << ((t >> 8) & 0xFF) << ", " << (t & 0xFF) << ")";
    }
}

// The colour rules take their weight from the call. Call k gives channel c the weight 3k + c (255 at
// most), so that 86 calls give every weight to some channel, and each call's 65536 pixels carry every
// pair of the other two values in every channel.
constexpr int kColourCalls = 86;
constexpr std::size_t kPairs = 1 << 16;

ChannelWeights WeightsOfCall(int k) {
    ChannelWeights w;
    for (int c = 0; c < 3; ++c) w.c[c] = static_cast<std::uint8_t>(std::min(3 * k + c, 255));
    return w;
}

TEST(ExhaustiveBlend, MaskColourIsExactForEveryTriple) {
    for (const Subject& s : BlendSubjects(Rule::MaskColour)) {
        const KernelCase& c = s.kernelCase;
        // Pixel p: D = p >> 8 and I = p & 255 in every channel.
        std::vector<std::uint8_t> image(kPairs * c.imageBytes), original(kPairs * c.destBytes);
        for (std::size_t p = 0; p < kPairs; ++p) {
            const auto d = static_cast<std::uint8_t>(p >> 8), i = static_cast<std::uint8_t>(p & 0xFF);
            Put(image, c.imageBytes, p, i, i, i);
            Put(original, c.destBytes, p, d, d, d);
        }
        std::vector<std::uint8_t> dest(original.size()), expected(original.size(), 0);
        for (int k = 0; k < kColourCalls; ++k) {
            const ChannelWeights weights = WeightsOfCall(k);
            dest = original;
            c.Run(composer::KernelsFor(s.level), image.data(), nullptr, dest.data(), kPairs, weights);
            for (std::size_t p = 0; p < kPairs; ++p) {
                for (int ch = 0; ch < 3; ++ch) expected[p * c.destBytes + ch] = Blend(weights.c[ch], p >> 8, p & 0xFF);
            }
            const std::size_t at = FirstDifference(dest, expected);
            const std::size_t p = at / c.destBytes, ch = at % c.destBytes;
            ASSERT_EQ(at, kSame) << Name(s) << ": byte " << ch << " of (C, D, I) = (" << int{weights.c[ch < 3 ? ch : 0]}
                                 << ", " << (p >> 8) << ", " << (p & 0xFF) << ")";
        }
    }
}

TEST(ExhaustiveBlend, ForeColourIsExactForEveryTriple) {
    for (const Subject& s : BlendSubjects(Rule::ForeColour)) {
        const KernelCase& c = s.kernelCase;
        // Pixel p: grey G = p >> 8 from an image pixel whose bytes sum to 3G + r, the remainder r running
        // through 0, 1, 2 (where the sum stays within 765), the bytes filled unevenly; D = p & 255.
        std::vector<std::uint8_t> image(kPairs * c.imageBytes), original(kPairs * c.destBytes);
        for (std::size_t p = 0; p < kPairs; ++p) {
            const std::uint32_t grey = p >> 8, d = p & 0xFF;
            std::uint32_t sum = 3 * grey + p % 3;
            if (sum > 765) sum = 765;
            std::uint32_t bytes[3];
            bytes[0] = std::min<std::uint32_t>(sum, 255);
            bytes[1] = std::min<std::uint32_t>(sum - bytes[0], 255);
            bytes[2] = sum - bytes[0] - bytes[1];
            const std::size_t turn = p % 3;  // which byte carries the most
            Put(image, c.imageBytes, p, bytes[turn], bytes[(turn + 1) % 3], bytes[(turn + 2) % 3]);
            Put(original, c.destBytes, p, d, d, d);
        }
        std::vector<std::uint8_t> dest(original.size()), expected(original.size(), 0);
        for (int k = 0; k < kColourCalls; ++k) {
            const ChannelWeights colour = WeightsOfCall(k);
            dest = original;
            c.Run(composer::KernelsFor(s.level), image.data(), nullptr, dest.data(), kPairs, colour);
            for (std::size_t p = 0; p < kPairs; ++p) {
                for (int ch = 0; ch < 3; ++ch) expected[p * c.destBytes + ch] = Blend(p >> 8, p & 0xFF, colour.c[ch]);
            }
            const std::size_t at = FirstDifference(dest, expected);
            const std::size_t p = at / c.destBytes, ch = at % c.destBytes;
            ASSERT_EQ(at, kSame) << Name(s) << ": byte " << ch << " of (G, D, C) = (" << (p >> 8) << ", " << (p & 0xFF)
                                 << ", " << int{colour.c[ch < 3 ? ch : 0]} << ")";
        }
    }
}

}  // namespace
}  // namespace composertest
