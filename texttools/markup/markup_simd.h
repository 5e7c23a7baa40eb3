// The kernels of the HTML coders and of tag removal, in one form per instruction-set level with one
// signature, and a table per level as the byte kernels have (bytes/byte_kernels.h). Each kernel's plain
// form gives the same output as its SIMD forms; a coder takes the table of the usable level once per
// call (SelectedMarkupKernels) and calls through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/cpu_level.h"

namespace texttools::markup_simd {

// What RemoveTagBlocks walked: the bytes read and written, and the depth of brackets at the end.
struct TagWalk {
    std::size_t read;
    std::size_t written;
    std::size_t depth;
};

// The units at once of MaskUnitsToEncode.
inline constexpr std::size_t kMaskBlockUnits = 16;

#define QZR_MARKUP_KERNELS                                                                                         \
    /* The first byte in [start, end) equal to `a` or `b`, or `end`. */                                            \
    const unsigned char* FindEitherByte(const unsigned char* start, const unsigned char* end, unsigned char a,     \
                                        unsigned char b);                                                          \
    /* Copies `count` little-endian units (any alignment) to `out` up to the first that is 0x80 or above or one  \
       of the five units " & ' < >, and answers how many it copied: the HTML encoder's run of unchanged units.   \
       May store whole blocks of 8 units: `out` needs room for the run and 8 units more. */ \
    std::size_t CopyUnitsToEncode(const unsigned char* units, std::size_t count, unsigned char* out);              \
    /* Bit i set for each unit i of the kMaskBlockUnits little-endian units at `units` (any alignment) that     \
       CopyUnitsToEncode would stop at. */  \
    std::uint32_t MaskUnitsToEncode(const unsigned char* units);                                                   \
    /* The sum, over the `count` little-endian units (any alignment) that CopyUnitsToEncode stops at, of        \
       `asciiWeight` for each of the five and `otherWeight` for each unit of 0x80 and above (neither above      \
       0xFFFF): what the HTML encoder's output may have beyond the text's own units. In 64 bits: 9 x the units  \
       of a long text is more than a 32-bit size_t counts. */  \
    std::uint64_t WeighUnitsToEncode(const unsigned char* units, std::size_t count, unsigned asciiWeight,          \
                                     unsigned otherWeight);                                                        \
    /* The index of the first of `count` little-endian units equal to `unit`, or `count`. */                       \
    std::size_t FindUnit(const unsigned char* units, std::size_t count, char16_t unit);                            \
    /* Tag removal without a replacement over whole chunks: the bytes outside angle brackets go to `out`, a '<' \
       opens a level, a '>' closes one and, with none open, is dropped. Starts at `depth` and stops where the   \
       form's chunks end (the plain form walks none, the SIMD ones stop when fewer than 32 bytes are left);     \
       the caller removes the tags of the rest. `out` must have room for `count` bytes. */  \
    TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);

namespace plain {
QZR_MARKUP_KERNELS
}  // namespace plain

#if defined(__i386__) || defined(__x86_64__)
#define QZR_HAVE_MARKUP_SIMD_KERNELS 1
namespace sse2 {
QZR_MARKUP_KERNELS
}  // namespace sse2
// Tag removal moving a chunk's kept bytes together by SSSE3's shuffle, and with AVX2 32 bytes a step
// (the last 32 to 63 bytes by the SSSE3 form).
namespace ssse3 {
TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);
}  // namespace ssse3
namespace avx2 {
TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);
}  // namespace avx2
#endif

#undef QZR_MARKUP_KERNELS

// One kernel of each kind, of one level.
struct MarkupKernelTable {
    decltype(&plain::FindEitherByte) FindEitherByte;
    decltype(&plain::CopyUnitsToEncode) CopyUnitsToEncode;
    decltype(&plain::MaskUnitsToEncode) MaskUnitsToEncode;
    decltype(&plain::WeighUnitsToEncode) WeighUnitsToEncode;
    decltype(&plain::FindUnit) FindUnit;
    decltype(&plain::RemoveTagBlocks) RemoveTagBlocks;
};

// The table of each level: its own kernels over those of the levels below. Only a level up to
// host::UsableCpuLevel() may be run.
extern const host::TablePerLevel<MarkupKernelTable> kKernelsPerLevel;
inline const MarkupKernelTable& KernelsOfLevel(host::CpuLevel level) {
    return host::TableOfLevel(kKernelsPerLevel, level);
}

// The kernels of the usable level: one relaxed load of the cached level per call.
inline const MarkupKernelTable& SelectedKernels() { return KernelsOfLevel(host::UsableCpuLevel()); }

}  // namespace texttools::markup_simd
