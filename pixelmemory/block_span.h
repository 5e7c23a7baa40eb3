// Which bytes of a memory block a conversion touches, computed so that nothing can wrap, and whether they
// lie inside a block of known size. A host need not tell a block's size; where it does not, this is all
// that stands between a caller's offset, size and stride and an address outside the process's memory.
// width × height × 4 leaves 32 bits long before a picture is too big to exist, and offset + stride ×
// count can leave 64.
#pragma once

#include <cstdint>
#include <optional>

namespace pixelmemory {

// Byte positions relative to the block's first byte, both ends included.
struct BlockSpan {
    std::int64_t lowest;
    std::int64_t highest;
    bool operator==(const BlockSpan&) const = default;
};

// The bytes of width × height packed pixels of `bytesPerPixel` bytes from `offset` on. Nothing for a
// width, height or offset below 0 (or a size of 0) and for a span whose end leaves 64 bits.
std::optional<BlockSpan> PackedSpan(std::int32_t offset, std::int32_t width, std::int32_t height,
                                    std::int32_t bytesPerPixel);
// The single bytes at offset + k × stride, k from 0 to width × height − 1; a negative stride walks back
// from `offset`. Nothing as above, and nothing when the walk goes below the block's first byte.
std::optional<BlockSpan> StridedSpan(std::int32_t offset, std::int32_t width, std::int32_t height, std::int32_t stride);

// Whether every byte of `span` lies in [0, blockSize) of a block of `blockSize` bytes.
constexpr bool SpanInsideBlock(const BlockSpan& span, std::int64_t blockSize) {
    return span.lowest >= 0 && span.lowest <= span.highest && span.highest < blockSize;
}

// The addresses of a process: the highest one, and the farthest two addresses of one object can lie
// apart (pointer differences must fit).
struct AddressSpace {
    std::uint64_t highestAddress;
    std::uint64_t largestObject;
};
inline constexpr AddressSpace kThisProcess = {UINTPTR_MAX, PTRDIFF_MAX};

// Whether every byte of `span` after `base` has an address in `space`, reached without wrapping, and
// the span is no larger than one object may be.
bool SpanFits(std::uint64_t base, const BlockSpan& span, const AddressSpace& space = kThisProcess);

}  // namespace pixelmemory
