// The block side of a method, the same in both directions: where its pixels lie in the memory block
// (offset, layout or stride), whether every byte of them lies inside the block and has an address, and
// the kernels of the pass. Host glue: it asks the host for the block's size and address.
#pragma once

#include <cstdint>
#include <optional>

#include "host/services.h"
#include "pixelmemory/block_span.h"
#include "pixelmemory/image_passes.h"
#include "pixelmemory/kernels.h"

namespace pixelmemory {

// How a block holds a picture's pixels: packed, `step` bytes each, or single bytes `step` apart.
enum class BlockShape { Packed, Strided };

struct BlockFrame {
    void* block;  // null for nil
    std::int32_t offset;
    BlockShape shape;
    std::int32_t step;

    // The block bytes of width × height pixels, or nothing (block_span.h).
    std::optional<BlockSpan> Span(std::int32_t width, std::int32_t height) const {
        return shape == BlockShape::Packed ? PackedSpan(offset, width, height, step)
                                           : StridedSpan(offset, width, height, step);
    }
    // Whether a call can go on before the picture's size is known: there is a block, and a span can start
    // at the offset (the span of one pixel).
    bool CanStart() const { return block != nullptr && Span(1, 1).has_value(); }
};

// The block's size in bytes as the host tells it through its "Size" property; nothing when the host
// cannot tell (no such service, no answer, or a size of 0 or below, which a block of unknown size has).
inline std::optional<std::int64_t> KnownBlockSize(void* block) {
    std::int32_t size = 0;
    if (!host::REALGetPropValueInt(block, "Size", &size) || size <= 0) return std::nullopt;
    return size;
}

// The block's byte at the frame's offset, if the block's span for width × height pixels exists, lies
// inside the block when the host tells its size (without it, the caller vouches for the block), the host
// gives the block's address and every byte of the span after it is an address; null otherwise. The host
// is asked only for a span that exists, and once for the size: the one host call a method pays for the
// check.
inline std::uint8_t* BlockBytes(const BlockFrame& frame, std::int32_t width, std::int32_t height) {
    if (frame.block == nullptr) return nullptr;
    const std::optional<BlockSpan> span = frame.Span(width, height);
    if (!span) return nullptr;
    if (const std::optional<std::int64_t> size = KnownBlockSize(frame.block); size && !SpanInsideBlock(*span, *size)) {
        return nullptr;
    }
    auto* base = static_cast<std::uint8_t*>(host::memoryBlockGetPtr(frame.block));
    if (base == nullptr || !SpanFits(reinterpret_cast<std::uintptr_t>(base), *span)) return nullptr;
    return base + frame.offset;
}

// The kernels of a pass between `picture` (4 bytes a pixel) and the frame's block pixels, a layout's
// bytes each or one byte at a stride (see KernelsForPass).
inline const Kernels& KernelsForImage(const BlockFrame& frame, const PictureRows& picture) {
    const unsigned blockBytesPerPixel = frame.shape == BlockShape::Packed ? static_cast<unsigned>(frame.step) : 1;
    return KernelsForPass(static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height),
                          4 + blockBytesPerPixel);
}

}  // namespace pixelmemory
