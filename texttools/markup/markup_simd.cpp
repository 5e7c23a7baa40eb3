// The plain kernels of the markup coders, each the rule unit by unit and the reference for the SIMD
// forms, and the table of each level.
#include "texttools/markup/markup_simd.h"

#include "texttools/markup/entity_table.h"

namespace texttools::markup_simd {
namespace plain {
namespace {

// Joins two bytes, low one first, so the data may lie at any alignment and the host's byte order
// does not matter: 0x27 0x01 gives 0x0127. `index` counts units, not bytes.
unsigned UnitAt(const unsigned char* units, std::size_t index) { return units[2 * index] | units[2 * index + 1] << 8; }

// The range test comes first so that a unit of 0x80 or above never indexes the table.
bool PassesUnchanged(unsigned unit) { return unit < 0x80 && kAsciiPassesUnchanged[unit]; }

}  // namespace

const unsigned char* FindEitherByte(const unsigned char* start, const unsigned char* end, unsigned char a,
                                    unsigned char b) {
    const unsigned char* p = start;
    while (p != end && *p != a && *p != b) ++p;
    return p;
}

// Stores only the run itself, but callers must still leave the 8 extra units, since the SSE2 form
// stores a block before it looks for a stop.
std::size_t CopyUnitsToEncode(const unsigned char* units, std::size_t count, unsigned char* out) {
    std::size_t done = 0;
    for (; done < count && PassesUnchanged(UnitAt(units, done)); ++done) {
        out[2 * done] = units[2 * done];
        out[2 * done + 1] = units[2 * done + 1];
    }
    return done;
}

std::uint32_t MaskUnitsToEncode(const unsigned char* units) {
    std::uint32_t mask = 0;
    // Unit 0 is the lowest bit, so "a&" and 14 more letters give 0x2.
    for (std::size_t i = 0; i < kMaskBlockUnits; ++i) mask |= PassesUnchanged(UnitAt(units, i)) ? 0u : 1u << i;
    return mask;
}

std::uint64_t WeighUnitsToEncode(const unsigned char* units, std::size_t count, unsigned asciiWeight,
                                 unsigned otherWeight) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned unit = UnitAt(units, i);
        // With weights 5 and 9, the units a, < and U+00E9 add 0 + 5 + 9 = 14. Each half of a
        // surrogate pair is weighed by itself.
        if (!PassesUnchanged(unit)) total += unit < 0x80 ? asciiWeight : otherWeight;
    }
    return total;
}

std::size_t FindUnit(const unsigned char* units, std::size_t count, char16_t unit) {
    std::size_t i = 0;
    while (i < count && UnitAt(units, i) != unit) ++i;
    return i;
}

// Nothing read and `depth` handed back: the caller's own loop then removes all the tags, starting
// from the same state.
TagWalk RemoveTagBlocks(const unsigned char*, std::size_t, unsigned char*, std::size_t depth) { return {0, 0, depth}; }

}  // namespace plain

namespace {

constexpr MarkupKernelTable kPlainKernels = {
    &plain::FindEitherByte,     &plain::CopyUnitsToEncode, &plain::MaskUnitsToEncode,
    &plain::WeighUnitsToEncode, &plain::FindUnit,          &plain::RemoveTagBlocks,
};

#if defined(QZR_HAVE_MARKUP_SIMD_KERNELS)
constexpr MarkupKernelTable kSse2Kernels = {
    &sse2::FindEitherByte,     &sse2::CopyUnitsToEncode, &sse2::MaskUnitsToEncode,
    &sse2::WeighUnitsToEncode, &sse2::FindUnit,          &sse2::RemoveTagBlocks,
};

// Takes the table by value, so the lower level's table keeps its own removal.
constexpr MarkupKernelTable WithRemoval(MarkupKernelTable table, decltype(&plain::RemoveTagBlocks) removal) {
    table.RemoveTagBlocks = removal;
    return table;
}

constexpr MarkupKernelTable kSsse3Kernels = WithRemoval(kSse2Kernels, &ssse3::RemoveTagBlocks);
// Only tag removal differs; the other five kernels are still the SSE2 ones.
constexpr MarkupKernelTable kAvx2Kernels = WithRemoval(kSsse3Kernels, &avx2::RemoveTagBlocks);
#endif

}  // namespace

#if defined(QZR_HAVE_MARKUP_SIMD_KERNELS)
// The header's extern declaration gives this constexpr table external linkage. The last two levels
// share the AVX2 kernels.
constexpr host::TablePerLevel<MarkupKernelTable> kKernelsPerLevel = {&kPlainKernels, &kSse2Kernels, &kSsse3Kernels,
                                                                     &kAvx2Kernels, &kAvx2Kernels};
#else
constexpr host::TablePerLevel<MarkupKernelTable> kKernelsPerLevel = {&kPlainKernels, &kPlainKernels, &kPlainKernels,
                                                                     &kPlainKernels, &kPlainKernels};
#endif

}  // namespace texttools::markup_simd
