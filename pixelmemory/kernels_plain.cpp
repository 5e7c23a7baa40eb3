// The plain kernels: the pixel rules as they are written, one byte at a time. They are the reference
// that every SIMD kernel is compared with, and the tail of every SIMD kernel.
#include <cstring>

#include "pixelmemory/kernel_list.h"

namespace pixelmemory {
namespace plain {

template <Layout L>
void Unpack<L, true>::Cached(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    constexpr PackedLayout layout = LayoutOf(L);
    constexpr int blue = BlockByteHolding(layout, 0);
    constexpr int green = BlockByteHolding(layout, 1);
    constexpr int red = BlockByteHolding(layout, 2);
    for (std::size_t i = 0; i < count; ++i, block += layout.bytesPerPixel, picture += 4) {
        picture[0] = block[blue];
        picture[1] = block[green];
        picture[2] = block[red];
        picture[3] = 0;
    }
}

template <Layout L>
void Pack<L>::Cached(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    constexpr PackedLayout layout = LayoutOf(L);
    for (std::size_t i = 0; i < count; ++i, picture += 4, block += layout.bytesPerPixel) {
        for (int b = 0; b < layout.bytesPerPixel; ++b) {
            const BlockByte role = layout.bytes[b];
            if (role == BlockByte::Alpha) {
                block[b] = alpha;
            } else if (role != BlockByte::Kept) {
                block[b] = picture[PictureByteOf(role)];
            }
        }
    }
}

void Grey::Cached(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    GreyStridedRow(grey, 1, picture, count);
}

template <int C>
void Channel<C>::Cached(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    ChannelStridedRow(picture, C, channel, 1, count);
}

PIXELMEMORY_INSTANTIATE_KERNELS()

}  // namespace plain

void GreyPaletteRow(const std::uint8_t* grey, std::ptrdiff_t stride, std::uint8_t* picture, std::size_t count,
                    const GreyPalette& palette) {
    // The caller has checked that every sample lies in one object: i * stride cannot overflow.
    for (std::size_t i = 0; i < count; ++i, picture += 4) {
        // The index turns signed before the multiplication, so stride -1 steps back one byte per
        // pixel. The fourth byte comes from the palette too, where GreyStridedRow writes 0.
        std::memcpy(picture, palette.pixels[grey[static_cast<std::ptrdiff_t>(i) * stride]], 4);
    }
}

void GreyStridedRow(const std::uint8_t* grey, std::ptrdiff_t stride, std::uint8_t* picture, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, picture += 4) {
        const std::uint8_t level = grey[static_cast<std::ptrdiff_t>(i) * stride];
        picture[0] = level;
        picture[1] = level;
        picture[2] = level;
        picture[3] = 0;
    }
}

void ChannelStridedRow(const std::uint8_t* picture, int channel, std::uint8_t* block, std::ptrdiff_t stride,
                       std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, picture += 4) {
        // The channel number is also the byte offset within the pixel. With stride 4, three pixels
        // write block bytes 0, 4 and 8.
        block[static_cast<std::ptrdiff_t>(i) * stride] = picture[channel];
    }
}

}  // namespace pixelmemory
