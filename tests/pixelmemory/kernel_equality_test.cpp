// Every SIMD kernel gives byte for byte what the plain kernel gives: widths 0 to 67, every start
// alignment of source and destination, runs that end at the last byte before a page that faults (an
// over-read or over-write crashes, natively and under Wine), and the bytes around the run unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pixelmemory/kernels.h"
#include "testhost/platform.h"

namespace {

using pixelmemory::InstructionSet;
using pixelmemory::Kernels;
using pixelmemory::Layout;

constexpr std::size_t kMaxWidth = 67;
constexpr std::size_t kAlignments = 16;
constexpr std::size_t kRoom = kMaxWidth * 4 + kAlignments;

// `bytes` bytes whose last one lies right before a faulting page.
class GuardedBuffer {
  public:
    GuardedBuffer() : end_(testhost::platform::MapEndingAtGuardPage(kRoom, mapping_) + kRoom) {}
    ~GuardedBuffer() { testhost::platform::Unmap(mapping_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    bool ok() const { return mapping_.base != nullptr; }
    // The last `kRoom` bytes of the mapping.
    std::uint8_t* room() { return end_ - kRoom; }

  private:
    testhost::platform::GuardedMapping mapping_;
    std::uint8_t* end_;
};

// A run of `size` bytes followed by `after` bytes before the guard page: after = 0 ends at the guard,
// and 16 values of `after` give the 16 start alignments.
struct Placement {
    std::size_t size;
    std::size_t after;
    std::size_t start() const { return kRoom - after - size; }
};

std::vector<InstructionSet> SupportedSimdSets() {
    std::vector<InstructionSet> sets;
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        if (set != InstructionSet::Plain && set <= pixelmemory::DetectedInstructionSet()) sets.push_back(set);
    }
    return sets;
}

// Runs `simd` and `plain` on the same random source and the same random destination contents, for
// every width and every pair of placements, and compares the whole room of both destinations.
template <typename Run>
void ExpectSameAsPlain(std::size_t sourceBytesPerPixel, std::size_t destinationBytesPerPixel, Run run) {
    GuardedBuffer source, destination;
    ASSERT_TRUE(source.ok() && destination.ok());
    // Random bytes, drawn once; each case takes its contents from a different place in them.
    std::vector<std::uint8_t> pool(4 * kRoom);
    std::mt19937 random(12345);
    for (std::uint8_t& byte : pool) byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> expected(kRoom);
    std::size_t draw = 0;
    for (std::size_t width = 0; width <= kMaxWidth; ++width) {
        for (std::size_t sourceAfter = 0; sourceAfter < kAlignments; ++sourceAfter) {
            for (std::size_t destinationAfter = 0; destinationAfter < kAlignments; ++destinationAfter) {
                const Placement from{width * sourceBytesPerPixel, sourceAfter};
                const Placement to{width * destinationBytesPerPixel, destinationAfter};
                draw = (draw + 131) % (pool.size() - 2 * kRoom);
                std::memcpy(source.room(), pool.data() + draw, kRoom);
                std::memcpy(destination.room(), pool.data() + draw + kRoom, kRoom);
                std::memcpy(expected.data(), destination.room(), kRoom);
                run(/*simd=*/true, source.room() + from.start(), destination.room() + to.start(), width);
                run(/*simd=*/false, source.room() + from.start(), expected.data() + to.start(), width);
                if (std::memcmp(expected.data(), destination.room(), kRoom) != 0) {
                    ADD_FAILURE() << "width " << width << ", source ending " << sourceAfter
                                  << " bytes before the guard, destination " << destinationAfter;
                    return;
                }
            }
        }
    }
}

class KernelEquality : public ::testing::TestWithParam<InstructionSet> {
  protected:
    const Kernels& simd() const { return pixelmemory::KernelsFor(GetParam()); }
    const Kernels& plain() const { return pixelmemory::kPlainKernels; }
};

TEST_P(KernelEquality, UnpackEveryLayout) {
    for (std::size_t l = 0; l < pixelmemory::kUnpackedLayoutCount; ++l) {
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
            ExpectSameAsPlain(4, bytesPerPixel, [&](bool simd, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
                (simd ? this->simd() : plain()).pack[l](from, to, n, alpha);
            });
        }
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

INSTANTIATE_TEST_SUITE_P(SupportedSets, KernelEquality, ::testing::ValuesIn(SupportedSimdSets()),
                         [](const ::testing::TestParamInfo<InstructionSet>& set) {
                             return std::string(pixelmemory::NameOf(set.param));
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KernelEquality);

// Each set's table has every kernel, and a set's own kernels are the ones it runs.
TEST(KernelTables, EverySetIsComplete) {
    const Kernels* own[] = {&pixelmemory::kPlainKernels, &pixelmemory::kSSE2Kernels, &pixelmemory::kSSSE3Kernels,
                            &pixelmemory::kAVX2Kernels};
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        SCOPED_TRACE(pixelmemory::NameOf(set));
        const Kernels& table = pixelmemory::KernelsFor(set);
        const Kernels& mine = *own[static_cast<int>(set)];
        for (std::size_t l = 0; l < pixelmemory::kUnpackedLayoutCount; ++l) {
            ASSERT_NE(table.unpack[l], nullptr);
            if (mine.unpack[l] != nullptr) {
                EXPECT_EQ(table.unpack[l], mine.unpack[l]);
            }
        }
        for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
            ASSERT_NE(table.pack[l], nullptr);
            if (mine.pack[l] != nullptr) {
                EXPECT_EQ(table.pack[l], mine.pack[l]);
            }
        }
        ASSERT_NE(table.grey, nullptr);
        for (int c = 0; c < 3; ++c) {
            ASSERT_NE(table.channel[c], nullptr);
            if (mine.channel[c] != nullptr) {
                EXPECT_EQ(table.channel[c], mine.channel[c]);
            }
        }
    }
}

}  // namespace
