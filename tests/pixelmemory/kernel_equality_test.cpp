// Every SIMD kernel, cached and streaming, gives byte for byte what the plain kernel gives: widths 0 to
// 67, every start alignment of source and destination, runs that end at the last byte before a page that
// faults (an over-read or over-write crashes, natively and under Wine), and the bytes around the run
// unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pixelmemory/kernels.h"
#include "tests/support/guarded_buffer.h"

namespace {

using pixelmemory::InstructionSet;
using pixelmemory::Kernels;
using pixelmemory::Layout;
using pixelmemory::Stores;

// The widths and start placements of a sweep: every width up to `maxWidth` pixels, each run ending 0 to
// `alignments` - 1 bytes before the guard page, source and destination independently.
struct Sweep {
    std::size_t maxWidth = 67;
    std::size_t alignments = 16;
    std::size_t Room() const { return maxWidth * 4 + alignments; }
};

struct Tables {
    InstructionSet set;
    Stores stores;
};

std::vector<Tables> SupportedSimdTables() {
    std::vector<Tables> tables;
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        if (set == InstructionSet::Plain || set > pixelmemory::DetectedInstructionSet()) continue;
        for (Stores stores : pixelmemory::kStores) tables.push_back({set, stores});
    }
    return tables;
}

// Runs `simd` and `plain` on the same random source and the same random destination contents, for
// every width and every pair of placements, and compares the whole room of both destinations.
template <typename Run>
void ExpectSameAsPlain(std::size_t sourceBytesPerPixel, std::size_t destinationBytesPerPixel, Run run,
                       Sweep sweep = {}) {
    const std::size_t kRoom = sweep.Room();
    support::GuardedBuffer source(kRoom), destination(kRoom);
    // Random bytes, drawn once; each case takes its contents from a different place in them.
    std::vector<std::uint8_t> pool(4 * kRoom);
    std::mt19937 random(12345);
    for (std::uint8_t& byte : pool) byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> expected(kRoom);
    std::size_t draw = 0;
    for (std::size_t width = 0; width <= sweep.maxWidth; ++width) {
        for (std::size_t sourceAfter = 0; sourceAfter < sweep.alignments; ++sourceAfter) {
            for (std::size_t destinationAfter = 0; destinationAfter < sweep.alignments; ++destinationAfter) {
                draw = (draw + 131) % (pool.size() - 2 * kRoom);
                std::memcpy(source.Room(), pool.data() + draw, kRoom);
                std::uint8_t* const room = destination.Room();
                std::memcpy(room, pool.data() + draw + kRoom, kRoom);
                std::memcpy(expected.data(), room, kRoom);
                const std::uint8_t* from = source.Place(width * sourceBytesPerPixel, sourceAfter);
                std::uint8_t* to = destination.Place(width * destinationBytesPerPixel, destinationAfter);
                run(/*simd=*/true, from, to, width);
                run(/*simd=*/false, from, expected.data() + (to - room), width);
                if (std::memcmp(expected.data(), destination.Room(), kRoom) != 0) {
                    ADD_FAILURE() << "width " << width << ", source ending " << sourceAfter
                                  << " bytes before the guard, destination " << destinationAfter;
                    return;
                }
            }
        }
    }
}

class KernelEquality : public ::testing::TestWithParam<Tables> {
  protected:
    const Kernels& simd() const { return pixelmemory::KernelsFor(GetParam().set, GetParam().stores); }
    const Kernels& plain() const { return pixelmemory::KernelsFor(InstructionSet::Plain); }
};

TEST_P(KernelEquality, UnpackEveryLayout) {
    for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
        if (!pixelmemory::kLayouts[l].readableFromBlock) continue;
        SCOPED_TRACE(pixelmemory::kLayouts[l].name);
        const std::size_t bytesPerPixel = static_cast<std::size_t>(pixelmemory::kLayouts[l].bytesPerPixel);
        ExpectSameAsPlain(bytesPerPixel, 4, [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
            (simd ? this->simd() : plain()).unpack[l](from, to, n);
        });
    }
}

TEST_P(KernelEquality, PackEveryLayout) {
    for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
        SCOPED_TRACE(pixelmemory::kLayouts[l].name);
        const std::size_t bytesPerPixel = static_cast<std::size_t>(pixelmemory::kLayouts[l].bytesPerPixel);
        for (const std::uint8_t alpha : {0x00, 0x80, 0xFF}) {
            ExpectSameAsPlain(4, bytesPerPixel,
                              [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
                                  (simd ? this->simd() : plain()).pack[l](from, to, n, alpha);
                              });
        }
    }
}

// The layouts that keep the block's fourth byte align their loop to the block's 32-byte boundaries and
// build the picture's vectors from aligned loads, one loop turn carrying into the next: runs long enough
// for several turns after up to seven pixels before the boundary, every placement modulo 32 of both sides.
TEST_P(KernelEquality, PackKeepingLayoutsOverSeveralLoopTurns) {
    for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
        if (pixelmemory::KindOf(static_cast<Layout>(l)) != pixelmemory::LayoutKind::FourKeeping) continue;
        SCOPED_TRACE(pixelmemory::kLayouts[l].name);
        ExpectSameAsPlain(
            4, 4,
            [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
                (simd ? this->simd() : plain()).pack[l](from, to, n, 0x80);
            },
            Sweep{.maxWidth = 140, .alignments = 32});
    }
}

TEST_P(KernelEquality, GreyLevels) {
    ExpectSameAsPlain(1, 4, [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
        (simd ? this->simd() : plain()).grey(from, to, n);
    });
}

TEST_P(KernelEquality, EveryChannel) {
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        ExpectSameAsPlain(4, 1, [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
            (simd ? this->simd() : plain()).channel[channel](from, to, n);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(SupportedSets, KernelEquality, ::testing::ValuesIn(SupportedSimdTables()),
                         [](const ::testing::TestParamInfo<Tables>& tables) {
                             return std::string(pixelmemory::NameOf(tables.param.set)) + "_" +
                                    pixelmemory::NameOf(tables.param.stores);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelEquality);

// Each set's tables have a kernel wherever one is read (a layout not read from blocks has no unpacking
// kernel); a set's streaming table runs the streaming kernels of that set or of the sets below it, and
// its cached table those that store through the caches. Which kernel a table holds, and that no table
// holds one of a higher set, tests/kernel_levels_test.cpp checks.
TEST(KernelTables, EverySetIsCompleteAndStreamsWhereItsSetsDo) {
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        for (Stores stores : pixelmemory::kStores) {
            SCOPED_TRACE(std::string(pixelmemory::NameOf(set)) + " " + pixelmemory::NameOf(stores));
            const Kernels& table = pixelmemory::KernelsFor(set, stores);
            for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
                EXPECT_EQ(table.unpack[l] != nullptr, pixelmemory::kLayouts[l].readableFromBlock) << l;
                EXPECT_NE(table.pack[l], nullptr) << l;
            }
            EXPECT_NE(table.grey, nullptr);
            for (int c = 0; c < 3; ++c) EXPECT_NE(table.channel[c], nullptr) << c;
            EXPECT_EQ(table.streaming, stores == Stores::Streaming && set != InstructionSet::Plain);
        }
    }
    const auto index = [](Layout layout) { return static_cast<std::size_t>(layout); };
    const Kernels& avx2Streaming = pixelmemory::KernelsFor(InstructionSet::AVX2, Stores::Streaming);
    const Kernels& ssse3Streaming = pixelmemory::KernelsFor(InstructionSet::SSSE3, Stores::Streaming);
    const Kernels& avx2Cached = pixelmemory::KernelsFor(InstructionSet::AVX2, Stores::Cached);
    // AVX2 has only cached kernels for the packed layouts: SSSE3's streaming ones stay in its streaming
    // table, while a layout that keeps the block's bytes never streams (its large-pass form is AVX2's
    // own, storing through the caches too).
    EXPECT_EQ(avx2Streaming.unpack[index(Layout::BGRA)], ssse3Streaming.unpack[index(Layout::BGRA)]);
    EXPECT_NE(avx2Streaming.unpack[index(Layout::BGRA)], avx2Cached.unpack[index(Layout::BGRA)]);
    EXPECT_EQ(avx2Streaming.pack[index(Layout::RGB)], ssse3Streaming.pack[index(Layout::RGB)]);
    EXPECT_NE(avx2Streaming.pack[index(Layout::XRGB)], avx2Cached.pack[index(Layout::XRGB)]);
    EXPECT_NE(avx2Streaming.pack[index(Layout::XRGB)], ssse3Streaming.pack[index(Layout::XRGB)]);
    EXPECT_EQ(avx2Streaming.unpack[index(Layout::RGB)], ssse3Streaming.unpack[index(Layout::RGB)]);
    EXPECT_NE(avx2Cached.unpack[index(Layout::RGB)],
              pixelmemory::KernelsFor(InstructionSet::SSSE3, Stores::Cached).unpack[index(Layout::RGB)]);
}

}  // namespace
