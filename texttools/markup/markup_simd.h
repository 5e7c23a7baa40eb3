// The SIMD kernels of the HTML coders and of tag removal, and whether the processor can run them (which
// answers for the byte and code-page kernels too). Every kernel has a plain path beside it in its coder,
// which gives the same output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace texttools::markup_simd {

// Whether the kernels of a level may run: the libraries' one processor level (host/cpu_level.h). SSE2 is
// the level of every kernel here; SSSE3 adds a byte shuffle and AVX2 registers of 32 bytes, which some
// kernels use where the processor has them.
bool Sse2Available();
bool Ssse3Available();
bool Avx2Available();

// The first byte in [start, end) equal to `a` or `b`, or `end`; 16 bytes a step.
const unsigned char* FindEitherByte(const unsigned char* start, const unsigned char* end, unsigned char a,
                                    unsigned char b);

// Copies `count` little-endian units (any alignment) to `out` up to the first that is 0x80 or above or
// one of the five units " & ' < >, and answers how many it copied: the HTML encoder's run of unchanged
// units. Stores whole blocks of 8 units: `out` needs room for the run and 8 units more.
std::size_t CopyUnitsToEncode(const unsigned char* units, std::size_t count, unsigned char* out);

// Bit i set for each unit i of the kMaskBlockUnits little-endian units at `units` (any alignment) that
// CopyUnitsToEncode would stop at.
inline constexpr std::size_t kMaskBlockUnits = 16;
std::uint32_t MaskUnitsToEncode(const unsigned char* units);

// The sum, over the `count` little-endian units (any alignment) that CopyUnitsToEncode stops at, of
// `asciiWeight` for each of the five and `otherWeight` for each unit of 0x80 and above (neither above
// 0xFFFF): what the HTML encoder's output may have beyond the text's own units.
// In 64 bits: 9 × the units of a long text is more than a 32-bit size_t counts.
std::uint64_t WeighUnitsToEncode(const unsigned char* units, std::size_t count, unsigned asciiWeight,
                                 unsigned otherWeight);

// The index of the first of `count` little-endian units equal to `unit`, or `count`.
std::size_t FindUnit(const unsigned char* units, std::size_t count, char16_t unit);

// Tag removal without a replacement over whole chunks of 16 bytes: the bytes outside angle brackets go
// to `out`, a '<' opens a level, a '>' closes one and, with none open, is dropped. Starts at `depth` and
// stops when fewer than 32 bytes are left; `out` must have room for `count` bytes. Takes 32 bytes a step
// with AVX2 and moves a chunk's kept bytes together with SSSE3's shuffle where the processor has them.
struct TagWalk {
    std::size_t read;
    std::size_t written;
    std::size_t depth;
};
TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);
// The same with SSSE3, and with AVX2 (stopping when fewer than 64 bytes are left), which the caller has
// checked for.
namespace ssse3 {
TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);
}  // namespace ssse3
namespace avx2 {
TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth);
}  // namespace avx2

}  // namespace texttools::markup_simd
