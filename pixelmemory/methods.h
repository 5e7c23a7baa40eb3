// The functions behind PixelMemoryPlugin's method tables, each in the calling form the host uses for its
// declaration: memory blocks, pictures and arrays as pointers (null for nil), integers as int32, a
// boolean argument as an int32 slot that is true when its low byte is non-zero, a boolean result as
// int32 0 or 1, a picture result a new picture or null.
//
// The members of a family differ only in their layout or channel, a template argument: each is defined
// here over the family's one function, and the method table instantiates the members it registers.
#pragma once

#include <cstdint>

#include "pixelmemory/layouts.h"

namespace pixelmemory {

// What the members of each family share: block pixels of `layout` into a new picture (to_picture.cpp);
// the picture into block pixels of `layout`, `alphaValue`'s low byte in the layout's alpha byte, and one
// channel of it (0 blue, 1 green, 2 red) into bytes `stride` apart (from_picture.cpp).
void* UnpackToPicture(Layout layout, void* source, std::int32_t offset, std::int32_t width, std::int32_t height);
std::int32_t PackFromPicture(Layout layout, void* picture, void* destination, std::int32_t offset,
                             std::int32_t alphaValue);
std::int32_t ChannelFromPicture(int channel, void* picture, void* destination, std::int32_t offset,
                                std::int32_t stride);

namespace methods {

// The picture byte of each single channel.
enum class Channel { Blue = 0, Green = 1, Red = 2 };

// Memory block to new picture (global methods).
template <Layout L>
void* MemoryblockToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height) {
    static_assert(LayoutOf(L).readableFromBlock, "a layout that is not read from blocks");
    return UnpackToPicture(L, source, offset, width, height);
}
void* MemoryblockARGBToPictureEndian(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t littleEndian);
void* MemoryblockGrayToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                               std::int32_t pixelByteSize);
void* MemoryblockGrayToPictureScaled(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, std::int32_t red, std::int32_t blue,
                                     std::int32_t green);
void* MemoryblockGrayToPictureTables(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, void* red, void* blue, void* green);

// Picture into memory block (methods of Picture: the picture comes first). The layouts without an alpha
// byte take no AlphaValue.
template <Layout L>
std::int32_t CopyToMemoryblock(void* picture, void* destination, std::int32_t offset) {
    static_assert(!LayoutHasAlpha(LayoutOf(L)), "a layout with an alpha byte takes an AlphaValue");
    return PackFromPicture(L, picture, destination, offset, 0);
}
template <Layout L>
std::int32_t CopyWithAlphaToMemoryblock(void* picture, void* destination, std::int32_t offset,
                                        std::int32_t alphaValue) {
    static_assert(LayoutHasAlpha(LayoutOf(L)));
    return PackFromPicture(L, picture, destination, offset, alphaValue);
}
std::int32_t CopyARGBToMemoryblockEndian(void* picture, void* destination, std::int32_t offset,
                                         std::int32_t littleEndian, std::int32_t alphaValue);
template <Channel C>
std::int32_t CopyChannelToMemoryblock(void* picture, void* destination, std::int32_t offset,
                                      std::int32_t pixelByteSize) {
    return ChannelFromPicture(static_cast<int>(C), picture, destination, offset, pixelByteSize);
}

// A boolean argument: true when its low byte is non-zero (0x100 is false).
constexpr bool IsTrue(std::int32_t booleanArgument) { return (booleanArgument & 0xFF) != 0; }

}  // namespace methods
}  // namespace pixelmemory
