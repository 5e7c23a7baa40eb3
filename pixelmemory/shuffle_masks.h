// Byte-shuffle masks derived from the layout table at compile time, for the SIMD kernels that move
// four pixels per 16 bytes (pshufb semantics: an index picks a source byte, 0x80 gives 0).
#pragma once

#include <array>
#include <cstdint>

#include "pixelmemory/layouts.h"

namespace pixelmemory::masks {

using Mask = std::array<std::uint8_t, 16>;
inline constexpr std::uint8_t kZero = 0x80;

// Four block pixels, packed at the layout's size from byte 0, into four picture pixels (fourth byte 0).
constexpr Mask Unpack(const PackedLayout& layout) {
    Mask mask{};
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            mask[4 * p + c] = static_cast<std::uint8_t>(layout.bytesPerPixel * p + BlockByteHolding(layout, c));
        }
        mask[4 * p + 3] = kZero;
    }
    return mask;
}

// Four picture pixels into four block pixels packed from byte 0: colours placed, every other byte 0
// (the alpha and kept bytes, and the 4 bytes after three 3-byte pixels).
constexpr Mask Pack(const PackedLayout& layout) {
    Mask mask{};
    mask.fill(kZero);
    for (int p = 0; p < 4; ++p) {
        for (int b = 0; b < layout.bytesPerPixel; ++b) {
            const int source = PictureByteOf(layout.bytes[b]);
            if (source >= 0) mask[layout.bytesPerPixel * p + b] = static_cast<std::uint8_t>(4 * p + source);
        }
    }
    return mask;
}

// 0xFF at the bytes of four 4-byte block pixels that hold `role`, 0 elsewhere.
constexpr Mask BytesHolding(const PackedLayout& layout, BlockByte role) {
    Mask mask{};
    for (int p = 0; p < 4; ++p) {
        for (int b = 0; b < 4; ++b) mask[4 * p + b] = layout.bytes[b] == role ? 0xFF : 0;
    }
    return mask;
}

// Picture byte `channel` of four pixels into bytes 4 × slot to 4 × slot + 3, the rest 0: four such
// shuffles of consecutive pixel groups, one per slot, OR together into 16 channel bytes in order.
constexpr Mask ChannelInto(int channel, int slot) {
    Mask mask{};
    mask.fill(kZero);
    for (int p = 0; p < 4; ++p) mask[4 * slot + p] = static_cast<std::uint8_t>(4 * p + channel);
    return mask;
}

}  // namespace pixelmemory::masks
